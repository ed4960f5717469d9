import type { SurgeryEvent, SurgeryRecord } from './types';

function asDate(value: string | Date | null | undefined): Date | undefined {
  if (value === null || value === undefined || value === '') return undefined;
  const date = value instanceof Date ? value : new Date(value);
  return Number.isNaN(date.getTime()) ? undefined : date;
}

// The planned times become dates; everything else of the record rides along untouched.
export function toCalendarEvent(record: SurgeryRecord): SurgeryEvent {
  const { name, startDate, endDate, ...resource } = record;
  return { title: name ?? undefined, start: asDate(startDate), end: asDate(endDate), resource };
}

export { asDate };
