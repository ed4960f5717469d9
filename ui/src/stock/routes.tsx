import type { RouteObject } from 'react-router';
import { screenRoute } from '@/routing/areaRoutes';

export const stockListRoutes: RouteObject[] = [
  screenRoute(
    'stock/kits',
    {
      title: 'Estoque de Kits',
      description: 'Selecione um kit para ver detalhes. Clique no botão editar para alterar as informações.',
    },
    () => import('./KitStockList').then((m) => m.KitStockList),
  ),
  screenRoute(
    'stock/items',
    {
      title: 'Estoque de Itens',
      description: 'Selecione um item para ver detalhes. Clique no botão editar para alterar as informações.',
    },
    () => import('./ItemStockList').then((m) => m.ItemStockList),
  ),
];
