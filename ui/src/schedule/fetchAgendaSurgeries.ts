import { getRecords } from '@/lib/backend';
import { agendaQuery, type Range } from './agendaRange';
import type { SurgeryRecord } from '@/surgeries/types';

// All pages: a busy month in many rooms can hold more than one page of surgeries.
export async function fetchAgendaSurgeries(range: Range, locationIds: number[]): Promise<SurgeryRecord[]> {
  const read = (page: number) => getRecords<SurgeryRecord>({ entity: 'surgeries', params: agendaQuery(range, locationIds, page) });
  const first = await read(1);
  const records = [...(first.data ?? [])];
  const pageCount = first.meta?.pagination?.pageCount ?? 1;
  for (let page = 2; page <= pageCount; page++) records.push(...((await read(page)).data ?? []));
  return records;
}
