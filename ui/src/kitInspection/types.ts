import type { Media } from '@/lib/records';

export type InspectedItem = {
  id: number | string;
  name?: string;
  weight?: number | null;
  photo?: Media | null;
  barcode?: string | null;
  [field: string]: unknown;
};

// The kit under inspection as stored under `inspection-kit`.
export type InspectedKit = {
  id: number | string;
  name?: string | null;
  barcode?: string | null;
  finalWeight?: number | null;
  hasWeightDivergence?: boolean | null;
  kitItems?: InspectedItem[] | null;
  location?: { id: number | string; name?: string | null } | null;
  status?: { id: number | string; label?: string | null } | null;
  [field: string]: unknown;
};
