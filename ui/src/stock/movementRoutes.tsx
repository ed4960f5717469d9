import type { RouteObject } from 'react-router';
import { screenRoute, wizardRoute } from '@/routing/areaRoutes';

export const stockMovementRoutes: RouteObject[] = [
  screenRoute('input', { title: 'Entrada de Kits', description: 'Faça aqui a entrada de kits no estoque.' }, () =>
    import('./StockEntryScreen').then((m) => m.StockEntryScreen),
  ),
  screenRoute('output', { title: 'Saída de Kits', description: 'Selecione uma cirurgia para liberar kits ao centro cirúrgico.' }, () =>
    import('./StockExitList').then((m) => m.StockExitList),
  ),
  wizardRoute(
    'output/:id',
    { title: 'Inspecionar Cirurgia', description: 'Leia os QR Codes dos kits para liberar kits ao centro cirúrgico.' },
    ['Inspecionar Kits', 'Resumo'],
    () => import('./StockExitWizard').then((m) => m.StockExitWizard),
  ),
];
