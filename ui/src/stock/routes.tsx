import type { RouteObject } from 'react-router';
import { screenRoute } from '@/shell/areaRoutes';

const loadListPreview = () => import('@/screens/ListPreview').then((m) => m.ListPreview);

export const stockListRoutes: RouteObject[] = [
  screenRoute(
    'stock/kits',
    {
      title: 'Estoque de Kits',
      description: 'Selecione um kit para ver detalhes. Clique no botão editar para alterar as informações.',
    },
    async () => {
      const ListPreview = await loadListPreview();
      return () => <ListPreview entity="kits" populate="photo,status" filterEntity="sterilization-types" filterName="sterilizationType" />;
    },
  ),
  screenRoute(
    'stock/items',
    {
      title: 'Estoque de Itens',
      description: 'Selecione um item para ver detalhes. Clique no botão editar para alterar as informações.',
    },
    async () => {
      const ListPreview = await loadListPreview();
      return () => <ListPreview entity="items" populate="photo,status" filterEntity="item-types" filterName="itemType" />;
    },
  ),
];
