import { asDate } from '@/surgeries/toCalendarEvent';
import type { PendingReservation } from '@/surgeries/SurgeriesDatabase';
import type { NamedRecord, SurgeryKit, SurgeryLocation, SurgeryRecord } from '@/surgeries/types';

function idText(record: unknown): string {
  const id = record && typeof record === 'object' ? (record as NamedRecord).id : undefined;
  return id === undefined || id === null ? '' : String(id);
}

// A change starts from the surgery as stored: relations become the ids the form's drop-downs hold.
export function pendingFromSurgery(record: SurgeryRecord): Omit<PendingReservation, 'id' | 'new'> {
  const location = record.location as SurgeryLocation | null | undefined;
  const { id: _backendId, ...fields } = record;
  const pending: Omit<PendingReservation, 'id' | 'new'> = {
    ...(fields as Record<string, unknown>),
    startDate: asDate(record.startDate),
    endDate: asDate(record.endDate),
    surgeryType: idText(record.surgeryType),
    medicalSpecialty: idText(record.medicalSpecialty),
    department: idText(location?.department),
    location: idText(location),
    kits: ((record.kits ?? []) as SurgeryKit[]).map((kit) => Number(kit.id)),
  };
  const notifyAt = asDate(record.notifyAt);
  if (notifyAt) pending.notifyAt = notifyAt;
  else delete pending.notifyAt;
  return pending;
}

function iso(date: Date | undefined): string | undefined {
  return date ? date.toISOString() : undefined;
}

// Only what the wizard edits goes to the backend: whatever else the surgery holds (release, check, real times,
// cancellation) may have changed since the wizard read it and must not be written back.
export function reservationBody(pending: PendingReservation, kitIds: Array<number | string>): Record<string, unknown> {
  return {
    name: pending.name,
    description: pending.description,
    startDate: iso(pending.startDate),
    endDate: iso(pending.endDate),
    notifyAt: iso(pending.notifyAt),
    surgeryType: pending.surgeryType,
    medicalSpecialty: pending.medicalSpecialty,
    department: pending.department,
    location: pending.location,
    mainDoctor: pending.mainDoctor,
    medicalTeam: pending.medicalTeam,
    kits: kitIds.map(Number),
  };
}
