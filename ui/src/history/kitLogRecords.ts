import type { DateRangeViewFormat } from './dateRange';

// Kit-log entries as the history reads them (populated with kit, kitLogType and user). The logged
// data is whatever the writer recorded, so its members are read without trusting their types.
export type KitLogEntry = {
  id: number;
  createdAt: string;
  kit?: { id: number; name?: string | null } | null;
  kitLogType?: { id: number; code?: string; name?: string | null; description?: string | null; color?: string | null } | null;
  user?: { id?: number; name?: string | null } | null;
  oldData?: unknown;
  newData?: unknown;
};

export type KitLogGroup = {
  createdAt: string;
  items: TimelineElement[];
  total: number;
  dateRangeView: DateRangeViewFormat;
};

export type TimelineElement = KitLogEntry | KitLogGroup;

export function isGroup(element: TimelineElement): element is KitLogGroup {
  return Array.isArray((element as KitLogGroup).items);
}

export type LoggedRecord = Record<string, unknown>;

// The logged data of an entry as an object, or nothing when the writer recorded none (or no object).
export function loggedRecord(value: unknown): LoggedRecord | undefined {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as LoggedRecord) : undefined;
}
