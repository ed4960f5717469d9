import type { Media } from '@/lib/records';

// A surgery as the cards show it: read with its type (and the type's photo), room and the room's department.
export type SurgeryCardRecord = {
  id: number;
  name?: string | null;
  surgeryType?: { name?: string | null; color?: string | null; photo?: Media | null } | null;
  startDate: string;
  endDate?: string | null;
  startedAt?: string | null;
  location?: { id?: number; name?: string | null; department?: { name?: string | null } | null } | null;
  mainDoctor?: string | null;
  medicalSpecialty?: { label?: string | null } | null;
  kitsCount?: number | null;
  isCancelled?: boolean | null;
  [field: string]: unknown;
};
