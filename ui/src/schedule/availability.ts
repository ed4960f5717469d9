import { addHours } from 'date-fns';
import { getRecords } from '@/lib/backend';
import { asDate } from '@/surgeries/toCalendarEvent';
import type { SurgeryKit, SurgeryRecord } from '@/surgeries/types';

export type Window = { start: Date; end: Date };

export function availabilityWindow(start: Date, end: Date, hours = 0): Window {
  return { start: addHours(start, -hours), end: addHours(end, hours) };
}

// Touching ends do not overlap.
export function overlaps(surgery: SurgeryRecord, window: Window): boolean {
  const start = asDate(surgery.startDate);
  const end = asDate(surgery.endDate);
  if (!start || !end) return false;
  return start < window.end && window.start < end;
}

// A kit is free when no other live surgery of it falls in the window; the surgery being changed does not count
// against its own kits, and a cancelled surgery holds no kit.
export function isKitAvailable(kit: SurgeryKit, window: Window, editedSurgeryId?: string): boolean {
  return !(kit.surgeries ?? []).some(
    (surgery) => !surgery.isCancelled && String(surgery.id) !== editedSurgeryId && overlaps(surgery, window),
  );
}

export type Availability = { available: SurgeryKit[]; selected: SurgeryKit[] };

export function kitAvailability(
  kits: SurgeryKit[],
  pending: { startDate: Date; endDate: Date; kits?: Array<number | string> },
  hours: number,
  editedSurgeryId?: string,
): Availability {
  const window = availabilityWindow(pending.startDate, pending.endDate, hours);
  const available = kits.filter((kit) => isKitAvailable(kit, window, editedSurgeryId));
  const chosen = new Set((pending.kits ?? []).map(String));
  return { available, selected: available.filter((kit) => chosen.has(String(kit.id))) };
}

export type ChosenKits = { free: SurgeryKit[]; taken: SurgeryKit[] };

// The chosen kits split into those still free (in reply order) and those that are not any more (in the
// order chosen; a kit gone from the reply is known by its id only).
export function chosenKits(kits: SurgeryKit[], available: SurgeryKit[], chosenIds: Array<number | string> = []): ChosenKits {
  const chosen = new Set(chosenIds.map(String));
  const free = available.filter((kit) => chosen.has(String(kit.id)));
  const freeIds = new Set(free.map((kit) => String(kit.id)));
  const taken = [...chosen].filter((id) => !freeIds.has(id)).map((id) => kits.find((kit) => String(kit.id) === id) ?? { id });
  return { free, taken };
}

const KIT_POPULATE = 'photo,kitItems,kitItems.photo';

// Every page of a collection read 100 at a time.
async function readAllPages<T>(entity: string, query: (page: number) => string): Promise<T[]> {
  const read = (page: number) => getRecords<T>({ entity, params: query(page) });
  const first = await read(1);
  const records = [...(first.data ?? [])];
  const pageCount = first.meta?.pagination?.pageCount ?? 1;
  for (let page = 2; page <= pageCount; page++) records.push(...((await read(page)).data ?? []));
  return records;
}

function kitsQuery(page: number): string {
  return `populate=${KIT_POPULATE}&pagination[pageSize]=100&pagination[page]=${page}`;
}

// The surgeries that may hold a kit somewhere in the window, touching ones included (overlaps() decides): a
// hospital's years of history stay with the service.
export function windowSurgeriesQuery(window: Window, page: number): string {
  const params = new URLSearchParams();
  params.append('populate', 'kits');
  params.append('filters[startDate][$lte]', window.end.toISOString());
  params.append('filters[endDate][$gte]', window.start.toISOString());
  params.append('pagination[pageSize]', '100');
  params.append('pagination[page]', String(page));
  return params.toString();
}

function kitId(kit: SurgeryKit | number | string): string {
  return String(typeof kit === 'object' ? kit.id : kit);
}

// Every kit, page after page (a kit past the first page can be free as well), each with the surgeries of the
// window that reserve it: only those can keep it from being free there. They are read apart instead of populated
// on the kits, whose whole reservation history grows with the years past what one answer may carry.
export async function fetchKitsWithSurgeries(window: Window): Promise<SurgeryKit[]> {
  const [kits, surgeries] = await Promise.all([
    readAllPages<SurgeryKit>('kits', kitsQuery),
    readAllPages<SurgeryRecord>('surgeries', (page) => windowSurgeriesQuery(window, page)),
  ]);
  const byKit = new Map<string, SurgeryRecord[]>();
  for (const surgery of surgeries)
    for (const kit of surgery.kits ?? []) {
      const id = kitId(kit);
      byKit.set(id, [...(byKit.get(id) ?? []), surgery]);
    }
  return kits.map((kit) => ({ ...kit, surgeries: byKit.get(String(kit.id)) ?? [] }));
}
