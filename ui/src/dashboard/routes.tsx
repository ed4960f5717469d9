import type { RouteObject } from 'react-router';
import { placeholder, screenRoute } from '@/shell/areaRoutes';

export const dashboardRoutes: RouteObject[] = [screenRoute(undefined, undefined, placeholder('Dashboard'))];
