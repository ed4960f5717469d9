import { useEffect, useRef, useState } from 'react';
import { useSearchParams } from 'react-router';
import { buildListQuery } from '@/lib/buildListQuery';
import { getRecords, type Pagination } from '@/lib/backend';
import { readListParams } from './listParams';

export type PagedList<T> = { data: T[] | T | undefined; pagination: Pagination | undefined; loading: boolean };

export function usePagedList<T = Record<string, unknown>>(
  entity: string,
  id?: string,
  populate?: string,
  refresh?: unknown,
): PagedList<T> {
  const [searchParams] = useSearchParams();
  const { page, pageSize, query, sort, ...ids } = readListParams(searchParams);
  const params = buildListQuery({ page, pageSize, sort, populate, filters: { query, ...ids } });

  const [state, setState] = useState<PagedList<T>>({ data: undefined, pagination: undefined, loading: true });
  const latest = useRef(0);

  useEffect(() => {
    // Only the newest read may land: an older search that answers late is dropped.
    const ticket = ++latest.current;
    setState((previous) => ({ ...previous, loading: true }));
    getRecords<T>({ entity, id, params }).then(
      (reply) => {
        if (ticket !== latest.current) return;
        setState({ data: reply.data, pagination: reply.meta?.pagination, loading: false });
      },
      () => undefined,
    );
  }, [entity, id, params, refresh]);

  return state;
}
