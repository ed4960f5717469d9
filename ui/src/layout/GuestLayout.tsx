import { Outlet } from 'react-router';
import { useAppVersion } from './useAppVersion';

export function GuestLayout() {
  const version = useAppVersion();
  return (
    <div className="relative h-full min-h-screen">
      <Outlet />
      <p className="absolute bottom-4 left-0 right-0 text-center text-sm">
        Versão: <b>{version}</b>
      </p>
    </div>
  );
}
