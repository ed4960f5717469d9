import { getRecords } from '@/lib/backend';

export type QueryPair = [key: string, value: string];

// Page size 0: the backend answers no records, only the pagination totals.
export function countQuery(filters: QueryPair[]): string {
  return new URLSearchParams([['pagination[pageSize]', '0'], ...filters]).toString();
}

export async function countRecords(filters: QueryPair[], entity = 'kits'): Promise<number> {
  const reply = await getRecords<unknown>({ entity, params: countQuery(filters) });
  const total = reply?.meta?.pagination?.total;
  if (typeof total !== 'number') throw new Error(`no total in the ${entity} count`);
  return total;
}
