import type { RouteObject } from 'react-router';
import { getAuthUser } from '@/session';
import { GuestLayout } from '@/layout/GuestLayout';
import { MainLayout } from '@/layout/MainLayout';
import { consultationRoutes } from '@/consultation/routes';
import { dashboardRoutes } from '@/dashboard/routes';
import { editingRoutes } from '@/editing/routes';
import { historyRoutes } from '@/history/routes';
import { inspectionRoutes } from '@/inspection/routes';
import { itemRoutes } from '@/items/routes';
import { registrationRoutes } from '@/registration/routes';
import { scheduleRoutes } from '@/schedule/routes';
import { stockMovementRoutes } from '@/stock/movementRoutes';
import { stockListRoutes } from '@/stock/routes';
import { surgeryRoutes } from '@/surgery/routes';
import { RouteGuard } from './RouteGuard';

// The sign-in and settings screens come in modules of their own, like every screen: a kiosk opens
// on one of them or on a work screen, and the page script carries none of them.
const loginScreen = async () => ({ Component: (await import('@/login')).LoginScreen });
const createSettings = async () => ({ Component: (await import('@/settings')).CreateKioskSettings });
const editSettings = async () => ({ Component: (await import('@/settings')).EditKioskSettings });

export function buildRoutes(): RouteObject[] {
  // Chosen once, when the table is built: a page loaded with a session shows the main layout at /login.
  const loginIndex: RouteObject = getAuthUser() ? { index: true, element: <MainLayout /> } : { index: true, lazy: loginScreen };
  return [
    {
      path: '/',
      element: <RouteGuard />,
      // Each work area keeps its own routes; the router ranks them, so their order does not matter.
      children: [
        ...dashboardRoutes,
        ...inspectionRoutes,
        ...consultationRoutes,
        ...surgeryRoutes,
        ...stockListRoutes,
        ...editingRoutes,
        ...stockMovementRoutes,
        ...registrationRoutes,
        ...itemRoutes,
        ...scheduleRoutes,
        ...historyRoutes,
      ],
    },
    { path: '/login', element: <RouteGuard guest />, children: [loginIndex] },
    { path: '/create-config', element: <GuestLayout />, children: [{ index: true, lazy: createSettings }] },
    { path: '/edit-config', element: <GuestLayout />, children: [{ index: true, lazy: editSettings }] },
  ];
}
