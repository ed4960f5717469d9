import type { RouteObject } from 'react-router';
import { screenRoute } from '@/routing/areaRoutes';

export const dashboardRoutes: RouteObject[] = [screenRoute(undefined, undefined, async () => (await import('./Dashboard')).Dashboard)];
