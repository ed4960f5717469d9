import { formatDate } from '@/lib/formatDate';
import { labelFor } from '@/lib/fieldLabels';

// A full date-time as the backend writes them ("2024-03-15T14:30:00.000Z", with or without an offset).
// Bare numbers and short texts ("12", "2024") must not be read as dates.
const DATE_TIME = /^\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}(:\d{2}(\.\d{1,9})?)?(Z|[+-]\d{2}:?\d{2})?$/;
const DATE_ONLY = /^\d{4}-\d{2}-\d{2}$/;

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// Only texts and numbers are shown as they are; anything else a logged record may carry is no text.
function scalarText(value: unknown): string {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return '';
}

function nameOrLabel(record: unknown): string {
  if (!isPlainObject(record)) return '';
  return scalarText(record.name) || scalarText(record.label);
}

function plainText(value: unknown): string {
  if (typeof value === 'boolean') return String(value);
  return scalarText(value);
}

// Day/month/year on purpose, as every other date on the page, rather than the month-first United
// States order: a Brazilian operator reads 03/04 as the 3rd of April.
function dateText(value: string): string | undefined {
  if (DATE_TIME.test(value)) return formatDate(value, 'P - HH:mm') || undefined;
  if (DATE_ONLY.test(value)) return formatDate(value, 'P') || undefined;
  return undefined;
}

// The display text of one logged field value.
export function formatFieldValue(key: string, value: unknown): string {
  if (value === null || typeof value === 'object') {
    if (key.includes('photo')) return isPlainObject(value) ? scalarText(value.url) : '';
    if (Array.isArray(value) && value.length > 0) {
      return isPlainObject(value[0]) ? value.map(nameOrLabel).join(', ') : value.map(plainText).join(', ');
    }
    return nameOrLabel(value);
  }
  if (typeof value === 'string') {
    const date = dateText(value);
    if (date !== undefined) return date;
  }
  const text = plainText(value);
  return labelFor(text) ?? text;
}
