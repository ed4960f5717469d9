import { ItemCard, type CardItem } from '@/components/ItemCard';
import { LoadingOverlay } from '@/components/LoadingOverlay';
import { EntityFilter, ListPagination, PageSizeMenu, SearchBox, SortMenu, usePagedList } from '@/lists';

// A plain list of a collection until its own screen is built: search, sort, page size and filters.
export function ListPreview({ entity, populate, filterEntity, filterName }: {
  entity: string;
  populate: string;
  filterEntity: string;
  filterName: string;
}) {
  const { data, pagination, loading } = usePagedList<CardItem & { id: number }>(entity, undefined, populate);
  const records = Array.isArray(data) ? data : [];
  return (
    <div className="relative flex flex-col gap-4" data-testid="list-preview">
      <div className="flex flex-wrap items-center gap-3">
        <SearchBox placeholder="Pesquisar por nome" />
        <SortMenu />
        <PageSizeMenu />
        <EntityFilter entity={filterEntity} fieldName={filterName} placeholder="Filtrar" className="w-64" />
        <EntityFilter entity="statuses" fieldName="status" placeholder="Status" className="w-64" />
      </div>
      <ListPagination pagination={pagination}>
        <div className="grid grid-cols-4 gap-4">
          {records.map((record) => (
            <ItemCard key={record.id} item={record} />
          ))}
        </div>
      </ListPagination>
      {loading ? <LoadingOverlay /> : null}
    </div>
  );
}
