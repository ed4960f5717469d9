import { useEffect, useMemo, useRef, useState } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import { getRecords, type Pagination } from '@/lib/backend';
import { invoke } from '@/lib/invoke';
import type { DateRangeView } from './dateRange';
import { filterEntries, hasEntryFilters, type EntryFilters } from './filterEntries';
import { groupKitLogs } from './groupKitLogs';
import { historyPage, historyQuery, historySort, HISTORY_PAGE_SIZE, wholeId, type HistoryQuery } from './historyQuery';
import type { KitLogEntry, TimelineElement } from './kitLogRecords';

export type HistoryKit = { id: number; name?: string | null };

type HistoryPage = { data: KitLogEntry[]; pagination?: Pagination };

function entriesOf(reply: { data?: unknown }): KitLogEntry[] {
  return Array.isArray(reply?.data) ? (reply.data as KitLogEntry[]) : [];
}

// Without the filters the backend cannot apply, one page of the reply is the page shown. With them,
// every entry of the range is read and filtered first, so the pages and their count are those of
// the entries kept.
export async function readHistoryPage(query: HistoryQuery, filters: EntryFilters): Promise<HistoryPage> {
  const read = (page: number) => getRecords<KitLogEntry>({ entity: 'kit-logs', params: historyQuery({ ...query, page }) });
  if (!hasEntryFilters(filters)) {
    const reply = await read(query.page);
    return { data: entriesOf(reply), pagination: reply?.meta?.pagination };
  }
  const first = await read(1);
  const all = entriesOf(first);
  const pageCount = first?.meta?.pagination?.pageCount ?? 1;
  for (let page = 2; page <= pageCount; page++) all.push(...entriesOf(await read(page)));
  const kept = filterEntries(all, filters);
  const start = (query.page - 1) * HISTORY_PAGE_SIZE;
  return {
    data: kept.slice(start, start + HISTORY_PAGE_SIZE),
    pagination: {
      page: query.page,
      pageSize: HISTORY_PAGE_SIZE,
      pageCount: Math.ceil(kept.length / HISTORY_PAGE_SIZE),
      total: kept.length,
    },
  };
}

export function useKitHistory(dateRange: DateRangeView) {
  const [searchParams] = useSearchParams();
  const navigate = useNavigate();
  const kitId = wholeId(searchParams.get('kit'));

  const [kit, setKit] = useState<HistoryKit>();
  const [kitFailed, setKitFailed] = useState(false);
  const [data, setData] = useState<KitLogEntry[]>([]);
  const [pagination, setPagination] = useState<Pagination>();
  const [isLoading, setIsLoading] = useState(false);
  const [failed, setFailed] = useState(false);
  const [attempt, setAttempt] = useState(0);
  const latestRead = useRef(0);

  useEffect(() => {
    if (!kitId) navigate('step-1', { replace: true });
  }, [kitId, navigate]);

  // Read again for every kit the address names, so the header never shows the previous kit.
  useEffect(() => {
    if (!kitId) return;
    let live = true;
    setKit(undefined);
    setKitFailed(false);
    invoke<{ data?: HistoryKit | null }>('get', { input: { entity: 'kits', id: kitId } }).then(
      (reply) => {
        if (!live) return;
        if (reply?.data) setKit(reply.data);
        else setKitFailed(true);
      },
      () => live && setKitFailed(true),
    );
    return () => {
      live = false;
    };
  }, [kitId]);

  const query = useMemo(
    () =>
      kitId
        ? {
            kit: kitId,
            page: historyPage(searchParams.get('page')),
            sort: historySort(searchParams.get('sort')),
            kitLogType: wholeId(searchParams.get('kitLogType')),
            start: dateRange.initDate,
            end: dateRange.endDate,
          }
        : undefined,
    [kitId, searchParams, dateRange],
  );
  const filters = useMemo<EntryFilters>(
    () => ({
      doctor: searchParams.get('doctor') ?? undefined,
      department: wholeId(searchParams.get('department')),
      location: wholeId(searchParams.get('location')),
    }),
    [searchParams],
  );

  useEffect(() => {
    if (!query || (!query.start && !query.end)) return;
    const ticket = ++latestRead.current;
    setIsLoading(true);
    setFailed(false);
    readHistoryPage(query, filters).then(
      (page) => {
        if (ticket !== latestRead.current) return;
        setData(page.data);
        setPagination(page.pagination);
        setIsLoading(false);
      },
      () => {
        if (ticket !== latestRead.current) return;
        setFailed(true);
        setIsLoading(false);
      },
    );
  }, [query, filters, attempt]);

  const dataGroupedByDate: TimelineElement[] = useMemo(() => groupKitLogs(data, dateRange), [data, dateRange]);

  return {
    kit,
    kitFailed,
    data,
    dataGroupedByDate,
    isLoading,
    failed,
    pagination,
    retry: () => setAttempt((n) => n + 1),
  };
}
