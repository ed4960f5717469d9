import { useEffect, useRef, useState } from 'react';
import { useSearchParams } from 'react-router';
import { buildListQuery, type ListFilters } from '@/lib/buildListQuery';
import { getRecords, type Pagination } from '@/lib/backend';
import { readListParams } from './listParams';

// `failed`: the newest read failed; `loading` stays true and the earlier data stay in place.
export type PagedList<T> = { data: T[] | T | undefined; pagination: Pagination | undefined; loading: boolean; failed: boolean };

// `ignoredFilters` names address filters on fields the collection lacks (kits have no item type):
// a strict backend answers a filter on a missing field with 400, and the list would never load.
export function usePagedList<T = Record<string, unknown>>(
  entity: string,
  id?: string,
  populate?: string,
  refresh?: unknown,
  ignoredFilters: readonly (keyof ListFilters)[] = [],
): PagedList<T> {
  const [searchParams] = useSearchParams();
  const { page, pageSize, query, sort, ...ids } = readListParams(searchParams);
  const filters: ListFilters = { query, ...ids };
  for (const key of ignoredFilters) delete filters[key];
  const params = buildListQuery({ page, pageSize, sort, populate, filters });

  const [state, setState] = useState<PagedList<T>>({ data: undefined, pagination: undefined, loading: true, failed: false });
  const latest = useRef(0);

  useEffect(() => {
    // Only the newest read may land: an older search that answers late is dropped.
    const ticket = ++latest.current;
    setState((previous) => ({ ...previous, loading: true, failed: false }));
    getRecords<T>({ entity, id, params }).then(
      (reply) => {
        if (ticket !== latest.current) return;
        setState({ data: reply.data, pagination: reply.meta?.pagination, loading: false, failed: false });
      },
      () => {
        if (ticket === latest.current) setState((previous) => ({ ...previous, failed: true }));
      },
    );
  }, [entity, id, params, refresh]);

  return state;
}
