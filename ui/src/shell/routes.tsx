import type { RouteObject } from 'react-router';
import { LoginScreen } from '@/login';
import { CreateKioskSettings, EditKioskSettings } from '@/settings';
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

export function buildRoutes(): RouteObject[] {
  // Chosen once, when the table is built: a page loaded with a session shows the main layout at /login.
  const loginIndex = getAuthUser() ? <MainLayout /> : <LoginScreen />;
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
    { path: '/login', element: <RouteGuard guest />, children: [{ index: true, element: loginIndex }] },
    { path: '/create-config', element: <GuestLayout />, children: [{ index: true, element: <CreateKioskSettings /> }] },
    { path: '/edit-config', element: <GuestLayout />, children: [{ index: true, element: <EditKioskSettings /> }] },
  ];
}
