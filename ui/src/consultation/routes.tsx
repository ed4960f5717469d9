import type { RouteObject } from 'react-router';
import { wizardRoute } from '@/routing/areaRoutes';

export const consultationRoutes: RouteObject[] = [
  wizardRoute(
    'consultation',
    { title: 'Consulta', description: 'Escaneie o QR Code do kit ou do item para consulta.' },
    ['Ler QR Code', 'Visualizar Informações'],
    async () => (await import('./ConsultationScreen')).ConsultationScreen,
  ),
];
