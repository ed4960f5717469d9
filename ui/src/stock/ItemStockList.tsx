import { mediaUrl } from '@/lib/mediaUrl';
import type { Media } from '@/lib/records';
import { deleteItem } from '@/kits/deleteRecords';
import { ListCard, type CardStatus } from '@/kits/ListCard';
import { StockList } from './StockList';

type ItemRecord = {
  id: number;
  name?: string;
  description?: string | null;
  supplierDescription?: string | null;
  status?: CardStatus | null;
  photo?: Media | null;
};

const FILTERS = [
  { fieldName: 'itemType', entity: 'item-types', placeholder: 'Tipo do item' },
  { fieldName: 'sterilizationType', entity: 'sterilization-types', placeholder: 'Tipo de esterilização' },
  { fieldName: 'status', entity: 'statuses', placeholder: 'Status' },
];

export function ItemStockList() {
  return (
    <StockList<ItemRecord>
      entity="items"
      populate="photo,status"
      ignoredFilters={['medicalSpecialtyId']}
      searchPlaceholder="Pesquisar item"
      filters={FILTERS}
      noun="item"
      gridClassName="grid-cols-4 2xl:grid-cols-6"
      remove={deleteItem}
      messages={{ deleted: 'Item deletado com sucesso!', failed: 'Erro ao deletar item!' }}
      card={(item, onDelete) => (
        <ListCard
          type="item"
          id={String(item.id)}
          image={mediaUrl(item.photo)?.url}
          title={item.name}
          description={item.description || item.supplierDescription || undefined}
          status={item.status}
          openEditMenu
          onDelete={onDelete}
        />
      )}
    />
  );
}
