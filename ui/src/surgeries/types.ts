import type { Media } from '@/lib/records';

export type NamedRecord = {
  id: number | string;
  name?: string | null;
  label?: string | null;
  color?: string | null;
  [key: string]: unknown;
};

export type SurgeryLocation = NamedRecord & { department?: NamedRecord | null };

export type SurgeryKit = {
  id: number | string;
  name?: string | null;
  description?: string | null;
  supplierDescription?: string | null;
  photo?: Media | null;
  itemsCount?: number | null;
  status?: { label?: string | null; variant?: string | null; [key: string]: unknown } | null;
  location?: { name?: string | null; [key: string]: unknown } | null;
  hasWeightDivergence?: boolean | null;
  weightDivergenceReason?: string | null;
  surgeries?: SurgeryRecord[] | null;
  [key: string]: unknown;
};

// Everything of a surgery but its name and planned times.
export type SurgeryResource = {
  id?: number | string;
  description?: string | null;
  notifyAt?: string | Date | null;
  mainDoctor?: string | null;
  medicalTeam?: string[] | null;
  surgeryType?: NamedRecord | string | null;
  medicalSpecialty?: NamedRecord | string | null;
  department?: NamedRecord | string | null;
  location?: SurgeryLocation | string | null;
  kits?: SurgeryKit[] | Array<number | string> | null;
  startedAt?: string | Date | null;
  endedAt?: string | Date | null;
  isChecked?: boolean | null;
  kitsReleased?: boolean | null;
  isCancelled?: boolean | null;
  cancellationReason?: string | null;
  [key: string]: unknown;
};

// A surgery as the backend returns it, or a pending reservation of the wizard (relations as id texts there).
export type SurgeryRecord = SurgeryResource & {
  name?: string | null;
  startDate?: string | Date | null;
  endDate?: string | Date | null;
};

// The form every scheduling and kit-movement screen passes a surgery around in.
export type SurgeryEvent = {
  title?: string;
  start?: Date;
  end?: Date;
  resource: SurgeryResource;
};
