import type { ReactNode } from 'react';
import { Outlet } from 'react-router';
import { useAppVersion } from './useAppVersion';

// The screens without a session, with the program's version at the foot: below the screen's own
// area, which scrolls by itself, so the line never lies over a field or a button.
export function GuestFrame({ children }: { children: ReactNode }) {
  const version = useAppVersion();
  return (
    <div className="flex h-screen flex-col">
      <div className="min-h-0 flex-1">{children}</div>
      <p className="shrink-0 pb-4 pt-2 text-center text-sm">
        Versão: <b>{version}</b>
      </p>
    </div>
  );
}

export function GuestLayout() {
  return (
    <GuestFrame>
      <Outlet />
    </GuestFrame>
  );
}
