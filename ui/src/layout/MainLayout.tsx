import { useLayoutEffect, useRef } from 'react';
import { Outlet, useLocation } from 'react-router';
import { NotificationPoller } from '@/notifications';
import { ClockBar } from './ClockBar';
import { ModuleMenu } from './ModuleMenu';
import { PageTitle } from './PageTitle';
import { UserHeader } from './UserHeader';

export function MainLayout() {
  const main = useRef<HTMLElement>(null);
  const { pathname } = useLocation();
  // A new screen or wizard step starts at its top, with its heading and instructions in view.
  useLayoutEffect(() => {
    if (main.current) main.current.scrollTop = 0;
  }, [pathname]);
  // Toasts open just below the header and the module menu, whose height follows the window.
  useLayoutEffect(() => {
    const area = main.current;
    if (!area || typeof ResizeObserver !== 'function') return;
    const root = document.documentElement;
    const place = () => root.style.setProperty('--toast-top', `${Math.round(area.getBoundingClientRect().top) + 8}px`);
    place();
    const watch = new ResizeObserver(place);
    watch.observe(area);
    return () => {
      watch.disconnect();
      root.style.removeProperty('--toast-top');
    };
  }, []);
  return (
    // The window's height and no more: the main area gets what the header and the module menu
    // leave, and scrolls by itself, rather than the whole page.
    <div className="flex h-screen flex-col">
      <NotificationPoller />
      <UserHeader />
      <ClockBar />
      <ModuleMenu />
      <main ref={main} className="flex min-h-0 flex-1 flex-col gap-8 overflow-y-auto p-6 short:gap-4 short:p-4">
        <PageTitle />
        <Outlet />
      </main>
    </div>
  );
}
