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

const KIT_POPULATE = 'photo,kitItems,kitItems.photo,surgeries';

// Every kit, page after page: a kit past the first page can be free as well.
export async function fetchKitsWithSurgeries(): Promise<SurgeryKit[]> {
  const read = (page: number) =>
    getRecords<SurgeryKit>({
      entity: 'kits',
      params: `populate=${KIT_POPULATE}&pagination[pageSize]=100&pagination[page]=${page}`,
    });
  const first = await read(1);
  const kits = [...(first.data ?? [])];
  const pageCount = first.meta?.pagination?.pageCount ?? 1;
  for (let page = 2; page <= pageCount; page++) kits.push(...((await read(page)).data ?? []));
  return kits;
}
