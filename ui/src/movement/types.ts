import type { Media } from '@/lib/records';
import type { SurgeryCardRecord } from '@/kits/surgeryCardRecord';

export type MovementKit = {
  id: number;
  name?: string | null;
  description?: string | null;
  supplierDescription?: string | null;
  barcode?: string | null;
  photo?: Media | null;
  itemsCount?: number | null;
  kitItems?: unknown[] | null;
  finalWeight?: number | null;
  hasWeightDivergence?: boolean | null;
  status?: { id: number; label?: string | null } | null;
  location?: { id: number; name?: string | null } | null;
  [field: string]: unknown;
};

export type SurgeryLocation = {
  id: number;
  name?: string | null;
  department?: { id: number; name?: string | null; [field: string]: unknown } | null;
  [field: string]: unknown;
};

export type SurgeryRecord = SurgeryCardRecord & {
  location?: SurgeryLocation | null;
  kits?: MovementKit[] | null;
  kitsReleased?: boolean | null;
  isChecked?: boolean | null;
  endedAt?: string | null;
};
