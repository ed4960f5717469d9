import { formatDuration } from '@/lib/formatDuration';
import { flagColour, surgeryTimeFlag, SurgeryTimeFlags, type SurgeryTimeFlag } from './surgeryTimeFlag';

export type InProgressSurgeryRecord = {
  id: number;
  startDate: string;
  endDate: string;
  surgeryType?: { name?: string | null; color?: string | null } | null;
  medicalSpecialty?: { label?: string | null } | null;
  location?: { id?: number; name?: string | null; department?: { name?: string | null; color?: string | null } | null } | null;
  kits?: unknown[] | null;
};

export type InProgressRow = {
  id: number;
  type: string;
  type_color: string;
  medicalSpecialty: string;
  surgery_room: string;
  room_key: string;
  surgery_center: string;
  surgery_center_color: string;
  qty_kits: number;
  duration: string;
  flag: SurgeryTimeFlag;
};

export type PieSlice = { id: string; value: number; color: string };

const MISSING = '—';
const NEUTRAL_COLOUR = '#9ca3af';

export function inProgressRow(record: InProgressSurgeryRecord, now: Date = new Date()): InProgressRow {
  const plannedMs = new Date(record.endDate).getTime() - new Date(record.startDate).getTime();
  const room = record.location;
  return {
    id: record.id,
    type: record.surgeryType?.name || MISSING,
    type_color: record.surgeryType?.color || NEUTRAL_COLOUR,
    medicalSpecialty: record.medicalSpecialty?.label || MISSING,
    surgery_room: room?.name || MISSING,
    // A surgery without a room counts as a room of its own.
    room_key: room?.id !== undefined ? `room-${room.id}` : room?.name ? `name-${room.name}` : `surgery-${record.id}`,
    surgery_center: room?.department?.name || MISSING,
    surgery_center_color: room?.department?.color || NEUTRAL_COLOUR,
    qty_kits: record.kits?.length ?? 0,
    duration: formatDuration(plannedMs),
    flag: surgeryTimeFlag(record, plannedMs, now),
  };
}

// Several surgeries in one room keep one room busy.
export function roomsInUse(rows: InProgressRow[]): number {
  return new Set(rows.map((row) => row.room_key)).size;
}

export function timeFlagSlices(rows: InProgressRow[]): PieSlice[] {
  return SurgeryTimeFlags.map(({ flag, name }) => ({
    id: name,
    value: rows.filter((row) => row.flag === flag).length,
    color: flagColour(flag),
  }));
}

export function surgeryCenterSlices(rows: InProgressRow[]): PieSlice[] {
  const slices = new Map<string, PieSlice>();
  for (const row of rows) {
    const slice = slices.get(row.surgery_center);
    if (slice) slice.value += 1;
    else slices.set(row.surgery_center, { id: row.surgery_center, value: 1, color: row.surgery_center_color });
  }
  return [...slices.values()];
}
