import type { RouteObject } from 'react-router';
import { wizardRoute } from '@/routing/areaRoutes';

export const itemRoutes: RouteObject[] = [
  wizardRoute(
    'register/item',
    { title: 'Cadastrar Item', description: 'Preencha os campos abaixo para cadastrar um novo item individual.' },
    ['Leitura do QR Code', 'Informações do item', 'Fotografia', 'Conferência'],
    () => import('./ItemRegistrationWizard').then((m) => m.ItemRegistrationWizard),
  ),
];
