import { mediaUrl } from '@/lib/mediaUrl';
import type { Media } from '@/lib/records';
import { deleteKitWithItems } from '@/kits/deleteRecords';
import { ListCard, type CardLocation, type CardStatus } from '@/kits/ListCard';
import { StockList } from './StockList';

type KitRecord = {
  id: number;
  name?: string;
  description?: string | null;
  supplierDescription?: string | null;
  itemsCount?: number | null;
  status?: CardStatus | null;
  location?: CardLocation | null;
  photo?: Media | null;
  hasWeightDivergence?: boolean | null;
  weightDivergenceReason?: string | null;
  kitItems?: { id: number }[] | null;
};

const FILTERS = [
  { fieldName: 'medicalSpecialty', entity: 'medical-specialties', placeholder: 'Especialidade médica' },
  { fieldName: 'sterilizationType', entity: 'sterilization-types', placeholder: 'Tipo de esterilização' },
  { fieldName: 'status', entity: 'statuses', placeholder: 'Status' },
];

export function KitStockList() {
  return (
    <StockList<KitRecord>
      entity="kits"
      populate="photo,status,kitItems,location"
      ignoredFilters={['itemTypeId']}
      searchPlaceholder="Pesquisar kit"
      filters={FILTERS}
      noun="kit"
      gridClassName="grid-cols-3 2xl:grid-cols-6"
      remove={deleteKitWithItems}
      messages={{ deleted: 'Kit deletado com sucesso!', failed: 'Erro ao deletar kit!' }}
      card={(kit, onDelete) => (
        <ListCard
          type="kit"
          id={String(kit.id)}
          image={mediaUrl(kit.photo, 'thumbnail')?.url}
          title={kit.name}
          description={kit.description || kit.supplierDescription || undefined}
          count={kit.itemsCount}
          status={kit.status}
          location={kit.location}
          openEditMenu
          onDelete={onDelete}
          hasWeightDivergence={!!kit.hasWeightDivergence}
          weightDivergenceReason={kit.weightDivergenceReason}
        />
      )}
    />
  );
}
