import { endOfDay, format, startOfDay } from 'date-fns';

export const HISTORY_PAGE_SIZE = 100;
export const HISTORY_POPULATE = 'kit,kitLogType,user';
export const DEFAULT_HISTORY_SORT = 'createdAt:asc';
export const HISTORY_DATE_FIELD = 'createdAt';
export const HISTORY_NAME_FIELD = 'kitLogType.name';

const SORTS = new Set([
  `${HISTORY_DATE_FIELD}:asc`,
  `${HISTORY_DATE_FIELD}:desc`,
  `${HISTORY_NAME_FIELD}:asc`,
  `${HISTORY_NAME_FIELD}:desc`,
]);

// Ids from the address reach a query only as whole digits.
export function wholeId(text: string | null | undefined): string | undefined {
  return text && /^\d+$/.test(text) ? text : undefined;
}

export function historySort(text: string | null | undefined): string {
  return text && SORTS.has(text) ? text : DEFAULT_HISTORY_SORT;
}

export function historyPage(text: string | null | undefined): number {
  const page = Number(text);
  return Number.isInteger(page) && page > 0 ? page : 1;
}

// Whole seconds and the local offset ("Z" at UTC), as the backend compares instants.
export function localInstant(date: Date): string {
  return format(date, "yyyy-MM-dd'T'HH:mm:ssXXX");
}

export type HistoryQuery = {
  kit: string;
  page: number;
  sort: string;
  kitLogType?: string;
  start?: Date;
  end?: Date;
};

export function historyQuery({ kit, page, sort, kitLogType, start, end }: HistoryQuery): string {
  const query = new URLSearchParams();
  query.set('populate', HISTORY_POPULATE);
  query.set('filters[kit]', kit);
  query.set('pagination[pageSize]', String(HISTORY_PAGE_SIZE));
  query.set('pagination[page]', String(page));
  query.set('sort[0]', sort);
  if (start) query.set('filters[createdAt][$gte]', localInstant(startOfDay(start)));
  if (end) query.set('filters[createdAt][$lte]', localInstant(endOfDay(end)));
  if (kitLogType) query.set('filters[kitLogType][$eq]', kitLogType);
  return query.toString();
}
