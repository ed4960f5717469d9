// Backend records as the poller reads them; only the fields it uses.

export type SurgeryRecord = {
  id: number;
  name: string;
  startDate: string;
  notifyAt: string;
  surgeryType?: { color?: string | null } | null;
};

type NamedRelation = { name?: string | null } | null;
type LabelledRelation = { label?: string | null } | null;

export type KitLogRecord = {
  id: number;
  createdAt: string;
  kit?: { name?: string | null } | null;
  kitLogType?: { code?: string; color?: string | null } | null;
  // Null when the save that wrote the entry changed nothing.
  newData?: { location?: NamedRelation; status?: LabelledRelation } | null;
};

export type { KitLogType } from '@/kits/reads';

export type ListReply<T> = { data?: T[] | null };
