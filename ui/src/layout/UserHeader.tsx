import { Link } from 'react-router';
import { Power, Settings } from 'lucide-react';
import { NotificationsPopover } from '@/notifications';
import { Avatar, AvatarFallback, AvatarImage } from '@/components/Avatar';
import { Button } from '@/components/Button';
import { mediaUrl } from '@/lib/mediaUrl';
import { useAuth } from '@/session/AuthProvider';
import { Logo } from './Logo';
import { useAppVersion } from './useAppVersion';

export const AVATAR_SERVICE_URL = 'https://ui-avatars.com';

export function initialsAvatarUrl(name: string): string {
  return `${AVATAR_SERVICE_URL}/api/?name=${encodeURIComponent(name)}&color=FFFFFF&background=7268AE&rounded=true&format=svg`;
}

export function initials(name: string): string {
  return name
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((word) => word[0].toUpperCase())
    .join('');
}

export function UserHeader() {
  const { authUser, logout } = useAuth();
  const version = useAppVersion();
  if (!authUser) return null;
  const { user } = authUser;
  const photo = mediaUrl(user.user_media?.photo)?.url;

  return (
    // On a short screen the place's name keeps to one line: the middle column takes the width it needs.
    <header className="grid shrink-0 grid-cols-3 items-center bg-gray-50 px-6 py-3 short:grid-cols-[1fr_auto_1fr] short:gap-4 short:py-1">
      <Link to="/" className="justify-self-start">
        <Logo variant="horizontal" className="h-12 short:h-10" />
      </Link>
      <div className="flex items-center gap-3 justify-self-center">
        {photo ? (
          <Avatar className="h-12 w-12 short:h-10 short:w-10">
            <AvatarImage src={photo} alt="Logo" />
            <AvatarFallback>{initials(user.name)}</AvatarFallback>
          </Avatar>
        ) : (
          // The outside service may be out of reach; the initials then stay drawn locally.
          <Avatar className="h-12 w-12 short:h-10 short:w-10">
            <AvatarImage src={initialsAvatarUrl(user.name)} alt="Logo" />
            <AvatarFallback className="bg-[#7268AE] text-white">{initials(user.name)}</AvatarFallback>
          </Avatar>
        )}
        <div className="flex flex-col text-sm short:whitespace-nowrap short:leading-[1.15rem]">
          <span>
            Olá, <b>{user.name}</b>
          </span>
          <span>
            Você está em{' '}
            <b>
              {user.location.department?.name} - {user.location.name}
            </b>
          </span>
          <span>
            Versão: <b>{version}</b>
          </span>
        </div>
      </div>
      <div className="flex items-center gap-2 justify-self-end">
        <NotificationsPopover />
        <Button asChild variant="soft" size="icon" aria-label="Configurações">
          <Link to="/edit-config">
            <Settings className="h-5 w-5" />
          </Link>
        </Button>
        <Button variant="soft" size="icon" aria-label="Sair" onClick={logout}>
          <Power className="h-5 w-5" />
        </Button>
      </div>
    </header>
  );
}
