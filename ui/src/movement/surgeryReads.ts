import { addDays, endOfDay, startOfDay } from 'date-fns';
import { getRecords } from '@/lib/backend';
import { invoke } from '@/lib/invoke';
import { fetchAllPages } from '@/lists/fetchAllPages';
import { getToken } from '@/session/authStore';
import type { SurgeryRecord } from './types';

export const CARD_POPULATE = 'medicalSpecialty,surgeryType,surgeryType.photo,location,location.department';

// Lists show surgeries planned from yesterday to a week ahead: older ones that never moved on
// would otherwise pile up for ever, and later ones are not the day's work yet.
export const DAYS_BEFORE_TODAY = 1;
export const DAYS_AFTER_TODAY = 7;

export function dateWindow(now = new Date()): Record<string, string> {
  return {
    'filters[startDate][$gte]': startOfDay(addDays(now, -DAYS_BEFORE_TODAY)).toISOString(),
    'filters[startDate][$lte]': endOfDay(addDays(now, DAYS_AFTER_TODAY)).toISOString(),
  };
}

// Every page, earliest first, never a cancelled one.
export function readSurgeryList(filters: Record<string, string>, populate = CARD_POPULATE): Promise<SurgeryRecord[]> {
  return fetchAllPages<SurgeryRecord>('surgeries', 'startDate', {
    populate,
    ...filters,
    'filters[isCancelled][$ne]': 'true',
  });
}

export async function readSurgery(id: string, populate: string): Promise<SurgeryRecord | undefined> {
  const reply = await getRecords<SurgeryRecord>({ entity: 'surgeries', id, params: `populate=${populate}` });
  const record = reply?.data as unknown as SurgeryRecord | null | undefined;
  return record ?? undefined;
}

export async function saveSurgery(id: number | string, body: Record<string, unknown>, params?: string): Promise<SurgeryRecord | undefined> {
  const input: Record<string, unknown> = { entity: 'surgeries', id: String(id), body };
  if (params) input.params = params;
  const reply = await invoke<{ data?: SurgeryRecord | null }>('save', { input, token: getToken() });
  return reply?.data ?? undefined;
}
