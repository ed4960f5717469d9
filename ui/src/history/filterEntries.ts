import { loggedRecord, type KitLogEntry } from './kitLogRecords';

export type EntryFilters = { doctor?: string; department?: string; location?: string };

export function hasEntryFilters({ doctor, department, location }: EntryFilters): boolean {
  return !!doctor || !!department || !!location;
}

function contains(value: unknown, wanted: string): boolean {
  return typeof value === 'string' && value.toLowerCase().includes(wanted);
}

function relationId(data: unknown, field: string): number | undefined {
  const related = loggedRecord(loggedRecord(data)?.[field]);
  const id = Number(related?.id);
  return related && Number.isFinite(id) ? id : undefined;
}

function touches(entry: KitLogEntry, field: string, id: number): boolean {
  return relationId(entry.newData, field) === id || relationId(entry.oldData, field) === id;
}

// The filters the backend cannot apply to logged data: a doctor among the new data's doctors,
// a surgery centre or room on either side of the change.
export function filterEntries(entries: KitLogEntry[], { doctor, department, location }: EntryFilters): KitLogEntry[] {
  let kept = entries;
  if (doctor) {
    const wanted = doctor.toLowerCase();
    kept = kept.filter((entry) => {
      const data = loggedRecord(entry.newData);
      if (!data) return false;
      const team = Array.isArray(data.medicalTeam) ? data.medicalTeam : [];
      return contains(data.mainDoctor, wanted) || team.some((member) => contains(member, wanted));
    });
  }
  if (department) kept = kept.filter((entry) => touches(entry, 'department', Number(department)));
  if (location) kept = kept.filter((entry) => touches(entry, 'location', Number(location)));
  return kept;
}
