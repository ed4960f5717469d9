import { toCalendarEvent } from '@/surgeries/toCalendarEvent';
import type { PendingReservation } from '@/surgeries/SurgeriesDatabase';
import type { NamedRecord, SurgeryEvent } from '@/surgeries/types';

export const OPTION_KEYS = ['surgeryType', 'medicalSpecialty', 'department', 'location'] as const;

function storedOptions(key: string): NamedRecord[] | undefined {
  const text = sessionStorage.getItem(key);
  if (!text) return undefined;
  try {
    const list = JSON.parse(text) as unknown;
    return Array.isArray(list) ? (list as NamedRecord[]) : undefined;
  } catch {
    return undefined;
  }
}

// The chosen ids with the names the form's drop-downs last read.
export function summaryEvent(pending: PendingReservation): SurgeryEvent {
  const event = toCalendarEvent(pending);
  for (const key of OPTION_KEYS) {
    const options = storedOptions(key);
    const value = pending[key];
    if (!options) {
      event.resource[key] = undefined;
      continue;
    }
    const chosen = options.find((option) => String(option.id) === String(value));
    event.resource[key] = { id: value ?? '', name: chosen?.name ?? chosen?.label ?? undefined };
  }
  return event;
}
