import type { RouteObject } from 'react-router';
import { wizardRoute } from '@/routing/areaRoutes';

export const historyRoutes: RouteObject[] = [
  wizardRoute(
    'kit-history',
    { title: 'Histórico do Kit', description: '' },
    ['Leitura do QR Code', 'Histórico do Kit'],
    async () => (await import('./KitHistory')).KitHistory,
  ),
];
