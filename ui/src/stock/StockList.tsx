import { useState, type ReactNode } from 'react';
import { Link } from 'react-router';
import { toast } from 'sonner';
import { Button } from '@/components/Button';
import { HeartbeatLoader } from '@/components/HeartbeatLoader';
import type { ListFilters } from '@/lib/buildListQuery';
import { cn } from '@/lib/cn';
import { ListPagination, usePagedList } from '@/lists';
import { StockListControls, type ListFilterChoice } from './StockListControls';

export const LIST_READ_FAILED = 'Não foi possível carregar a lista. Verifique a conexão com o servidor e tente novamente.';

export type StockListProps<T> = {
  entity: string;
  populate: string;
  ignoredFilters: (keyof ListFilters)[];
  searchPlaceholder: string;
  filters: ListFilterChoice[];
  noun: 'kit' | 'item';
  gridClassName: string;
  remove: (record: T) => Promise<unknown>;
  messages: { deleted: string; failed: string };
  card: (record: T, onDelete: () => void) => ReactNode;
};

export function StockList<T extends { id: number }>({
  entity,
  populate,
  ignoredFilters,
  searchPlaceholder,
  filters,
  noun,
  gridClassName,
  remove,
  messages,
  card,
}: StockListProps<T>) {
  // Read the page again after every delete attempt: a kit whose delete stopped half way has fewer items.
  const [refresh, setRefresh] = useState(0);
  const { data, pagination, loading, failed } = usePagedList<T>(entity, undefined, populate, refresh, ignoredFilters);
  const records = Array.isArray(data) ? data : [];

  const onDelete = (record: T) => {
    remove(record).then(
      () => {
        toast.success(messages.deleted);
        setRefresh((value) => value + 1);
      },
      (error) => {
        console.error(error);
        toast.error(messages.failed);
        setRefresh((value) => value + 1);
      },
    );
  };

  return (
    <div className="flex h-full flex-col gap-4" data-testid="stock-list">
      <StockListControls searchPlaceholder={searchPlaceholder} filters={filters} />
      {loading ? (
        <>
          <HeartbeatLoader />
          {failed ? (
            // Without this the loader would turn forever when the server cannot answer.
            <div role="alert" className="flex flex-col items-center gap-3 text-center text-slate-700">
              <strong>{LIST_READ_FAILED}</strong>
              <Button size="lg" onClick={() => setRefresh((value) => value + 1)}>
                Tentar novamente
              </Button>
            </div>
          ) : null}
        </>
      ) : records.length === 0 ? (
        <div className="rounded-lg bg-slate-100 p-6 text-slate-600">
          <strong>Nenhum {noun} cadastrado até o momento.</strong>
          <br />
          Por favor, cadastre um{' '}
          <Link to={`/register/${noun}`} className="font-semibold text-teal-600 underline">
            novo {noun}
          </Link>{' '}
          ou aguarde a chegada de novos.
        </div>
      ) : (
        <ListPagination pagination={pagination}>
          <div className={cn('grid gap-4', gridClassName)}>
            {records.map((record) => (
              <div key={record.id}>{card(record, () => onDelete(record))}</div>
            ))}
          </div>
        </ListPagination>
      )}
    </div>
  );
}
