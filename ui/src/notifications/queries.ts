import { invoke } from '@/lib/invoke';
import type { UserLocation } from '@/lib/records';
import type { KitLogRecord, KitLogType, ListReply, SurgeryRecord } from './records';

export const STOCK_LOCATION_ID = 3;
const DAY_MS = 24 * 60 * 60 * 1000;

export function remindsOfSurgeries(location: UserLocation): boolean {
  return location.id === STOCK_LOCATION_ID || location.module_role?.is_clean_area === true;
}

// The stock is reminded of surgeries whose kits are not checked yet, the clean areas of checked ones.
export function reminderParams(location: UserLocation, now: Date): string {
  const minuteStart = new Date(now);
  minuteStart.setSeconds(0, 0);
  const minuteEnd = new Date(now);
  minuteEnd.setSeconds(59, 999);
  return new URLSearchParams([
    ['populate', 'surgeryType'],
    ['filters[isCancelled][$eq]', 'false'],
    ['filters[isChecked][$eq]', location.id === STOCK_LOCATION_ID ? 'false' : 'true'],
    ['filters[notifyAt][$gte]', minuteStart.toISOString()],
    ['filters[notifyAt][$lte]', minuteEnd.toISOString()],
  ]).toString();
}

export function kitChangeParams(location: UserLocation, types: KitLogType[], now: Date): string {
  return new URLSearchParams([
    ['populate', 'kit,location,kitLogType'],
    ['filters[kit][$notNull]', 'true'],
    ['filters[notifyLocations][$eq]', String(location.id)],
    ...types.map((type): [string, string] => ['filters[kitLogType][$in]', String(type.id)]),
    ['filters[createdAt][$gte]', new Date(now.getTime() - DAY_MS).toISOString()],
  ]).toString();
}

export async function fetchReminders(location: UserLocation): Promise<SurgeryRecord[]> {
  if (!remindsOfSurgeries(location)) return [];
  const reply = await invoke<ListReply<SurgeryRecord>>('get', {
    input: { entity: 'surgeries', params: reminderParams(location, new Date()) },
  });
  return reply?.data ?? [];
}

export async function fetchKitChanges(location: UserLocation, types: KitLogType[] | undefined): Promise<KitLogRecord[]> {
  if (!types) return [];
  const reply = await invoke<ListReply<KitLogRecord>>('get', {
    input: { entity: 'kit-logs', params: kitChangeParams(location, types, new Date()) },
  });
  return reply?.data ?? [];
}
