import { getRecords } from '@/lib/backend';

// Every record of a collection that passes the filters, sorted by the label field, 100 per read.
export async function fetchAllPages<T = Record<string, unknown>>(
  entity: string,
  labelField: string,
  params: Record<string, string> = {},
): Promise<T[]> {
  const read = (page: number) => {
    const query = new URLSearchParams({
      'pagination[pageSize]': '100',
      'pagination[page]': String(page),
      sort: `${labelField}:asc`,
      ...params,
    });
    return getRecords<T>({ entity, params: query.toString() });
  };
  const first = await read(1);
  const records = [...(first.data ?? [])];
  const pageCount = first.meta?.pagination?.pageCount ?? 1;
  for (let page = 2; page <= pageCount; page++) records.push(...((await read(page)).data ?? []));
  return records;
}
