import { useState } from 'react';
import { Bell } from 'lucide-react';
import { useNavigate } from 'react-router';
import { Button } from '@/components/Button';
import { Popover, PopoverContent, PopoverTrigger } from '@/components/Popover';
import { cn } from '@/lib/cn';
import { formatDate } from '@/lib/formatDate';
import type { StoredNotification } from './NotificationDatabase';
import { markRead, useRecentNotifications } from './useRecentNotifications';

export function NotificationsPopover() {
  const navigate = useNavigate();
  const notifications = useRecentNotifications();
  const [open, setOpen] = useState(false);
  const unread = notifications.filter((notification) => notification.read === 0).length;

  const changeOpen = (next: boolean) => {
    setOpen(next);
    // Whatever the panel listed has now been seen.
    if (!next) void markRead(notifications).catch(console.error);
  };

  const follow = (notification: StoredNotification) => {
    if (!notification.redirect) return;
    changeOpen(false);
    navigate(notification.redirect, { replace: true });
  };

  return (
    <Popover open={open} onOpenChange={changeOpen}>
      <PopoverTrigger asChild>
        <Button variant="soft" size="icon" className="relative" aria-label="Notificações">
          <Bell className="h-5 w-5" />
          {unread > 0 && (
            <span
              data-testid="notification-badge"
              className="absolute -right-1 -top-1 flex h-5 min-w-5 items-center justify-center rounded-full bg-red-500 px-1 text-xs font-bold text-white"
            >
              {unread}
            </span>
          )}
        </Button>
      </PopoverTrigger>
      <PopoverContent align="end" className="w-96 p-0">
        <ul className="max-h-[80vh] divide-y divide-slate-100 overflow-y-auto" aria-label="Notificações">
          {notifications.map((notification) => (
            <NotificationRow key={notification.id} notification={notification} onPress={follow} />
          ))}
        </ul>
      </PopoverContent>
    </Popover>
  );
}

function NotificationRow({ notification, onPress }: { notification: StoredNotification; onPress: (n: StoredNotification) => void }) {
  const unread = notification.read === 0;
  return (
    <li
      data-read={unread ? 'false' : 'true'}
      className={cn('flex gap-2 px-4 py-3', unread ? 'font-bold' : 'font-medium', notification.redirect && 'cursor-pointer')}
      onClick={() => onPress(notification)}
    >
      {unread && <span aria-hidden className="mt-2 h-2 w-2 shrink-0 rounded-full bg-red-500" />}
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        <div className="flex items-center justify-between gap-2">
          <span
            className="rounded-md px-2 py-0.5 text-xs"
            style={notification.color ? { backgroundColor: `${notification.color}50` } : undefined}
          >
            {notification.title}
          </span>
          <span className="whitespace-nowrap text-xs text-slate-500">{formatDate(notification.createdAt, 'P - HH:mm')}</span>
        </div>
        <p className="text-sm">{notification.description}</p>
      </div>
    </li>
  );
}
