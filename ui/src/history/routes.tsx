import type { RouteObject } from 'react-router';
import { wizardRoute } from '@/shell/areaRoutes';

export const historyRoutes: RouteObject[] = [
  wizardRoute(
    'kit-history',
    { title: 'Histórico do Kit', description: '' },
    ['Leitura do QR Code', 'Histórico do Kit'],
    async () => (await import('./KitHistory')).KitHistory,
  ),
];
