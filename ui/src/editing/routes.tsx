import type { RouteObject } from 'react-router';
import { wizardRoute } from '@/routing/areaRoutes';
import type { RouteHandle } from '@/routing/handles';

const EDIT_KIT: RouteHandle = { title: 'Editar Kit', description: 'Preencha os campos abaixo para editar um kit individual.' };

export const editingRoutes: RouteObject[] = [
  wizardRoute('stock/edit/kit/:id/step-1', EDIT_KIT, ['Editar Kit'], () => import('./KitEditInfoScreen').then((m) => m.KitEditInfoScreen)),
  wizardRoute('stock/edit/kit/:id/step-2', EDIT_KIT, ['Editar Kit'], () =>
    import('./KitEditPhotoScreen').then((m) => m.KitEditPhotoScreen),
  ),
  wizardRoute('stock/edit/kit/:id/step-3', EDIT_KIT, ['Cadastro de Itens', 'Conferência Final do Kit'], () =>
    import('./KitEditItemsScreen').then((m) => m.KitEditItemsScreen),
  ),
];
