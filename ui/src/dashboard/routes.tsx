import type { RouteObject } from 'react-router';
import { screenRoute } from '@/shell/areaRoutes';

export const dashboardRoutes: RouteObject[] = [
  screenRoute(undefined, undefined, async () => (await import('./Dashboard')).Dashboard),
];
