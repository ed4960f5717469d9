import { useLiveQuery } from 'dexie-react-hooks';
import { notificationDb, type StoredNotification } from './NotificationDatabase';

const DAY_MS = 24 * 60 * 60 * 1000;

// The last day's notifications, newest first; read again after every change to the table.
export function readRecentNotifications(now = new Date()): Promise<StoredNotification[]> {
  const since = new Date(now.getTime() - DAY_MS);
  return notificationDb.notifications.where('createdAt').aboveOrEqual(since).reverse().toArray();
}

export function useRecentNotifications(): StoredNotification[] {
  return useLiveQuery(() => readRecentNotifications(), []) ?? [];
}

export async function markRead(notifications: StoredNotification[]): Promise<void> {
  const ids = notifications.map((notification) => notification.id);
  if (ids.length === 0) return;
  await notificationDb.notifications.where('id').anyOf(ids).modify({ read: 1 });
}
