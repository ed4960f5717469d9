import { fieldLabels } from '@/lib/fieldLabels';
import { backendImageUrl } from './backendImage';
import { formatFieldValue } from './formatFieldValue';

// `image` is set only for a picture stored on the backend; every other row is drawn as text.
export type LabelledRow = { key: string; label: string; value: string; image?: string };

// One row per known field the object has (null included), in the label table's order.
export function labelledFieldRows(object: unknown, base?: string): LabelledRow[] {
  if (typeof object !== 'object' || object === null || Array.isArray(object)) return [];
  const record = object as Record<string, unknown>;
  const rows: LabelledRow[] = [];
  for (const [key, label] of Object.entries(fieldLabels)) {
    if (!Object.prototype.hasOwnProperty.call(record, key)) continue;
    const value = record[key];
    const image = key.includes('photo') ? backendImageUrl(value, base) : undefined;
    rows.push({ key, label, value: formatFieldValue(key, value), ...(image ? { image } : {}) });
  }
  return rows;
}
