import { Outlet } from 'react-router';
import { NotificationPoller } from '@/notifications';
import { ClockBar } from './ClockBar';
import { ModuleMenu } from './ModuleMenu';
import { PageTitle } from './PageTitle';
import { UserHeader } from './UserHeader';

export function MainLayout() {
  return (
    <div className="flex h-full flex-col">
      <NotificationPoller />
      <UserHeader />
      <ClockBar />
      <ModuleMenu />
      <main className="flex flex-col gap-8 overflow-y-auto p-6" style={{ height: 'calc(100vh - 15rem)' }}>
        <PageTitle />
        <Outlet />
      </main>
    </div>
  );
}
