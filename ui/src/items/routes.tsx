import type { RouteObject } from 'react-router';
import { wizardRoute } from '@/routing/areaRoutes';
import type { RouteHandle } from '@/routing/handles';

const EDIT_ITEM: RouteHandle = {
  title: 'Editar Item',
  description: 'Preencha os campos abaixo para editar um item individual.',
};

export const itemRoutes: RouteObject[] = [
  wizardRoute(
    'register/item',
    { title: 'Cadastrar Item', description: 'Preencha os campos abaixo para cadastrar um novo item individual.' },
    ['Leitura do QR Code', 'Informações do item', 'Fotografia', 'Conferência'],
    () => import('./ItemRegistrationWizard').then((m) => m.ItemRegistrationWizard),
  ),
  wizardRoute('stock/edit/item/:id/step-1', EDIT_ITEM, ['Editar Item'], () =>
    import('./ItemEditScreens').then((m) => m.ItemEditInfoScreen),
  ),
  wizardRoute('stock/edit/item/:id/step-2', EDIT_ITEM, ['Editar Item'], () =>
    import('./ItemEditScreens').then((m) => m.ItemEditPhotoScreen),
  ),
];
