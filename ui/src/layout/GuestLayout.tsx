import type { ReactNode } from 'react';
import { Outlet } from 'react-router';
import { useAppVersion } from './useAppVersion';

// The screens without a session, with the program's version at the foot.
export function GuestFrame({ children }: { children: ReactNode }) {
  const version = useAppVersion();
  return (
    <div className="relative h-full min-h-screen">
      {children}
      <p className="absolute bottom-4 left-0 right-0 text-center text-sm">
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
