import { Outlet } from 'react-router';
import { NotificationPoller } from '@/notifications';

export function MainLayout() {
  return (
    <div className="flex h-full min-h-screen flex-col">
      <NotificationPoller />
      <main className="flex flex-col gap-8 overflow-y-auto p-6" style={{ height: 'calc(100vh - 15rem)' }}>
        <Outlet />
      </main>
    </div>
  );
}
