import { formatFieldValue } from './formatFieldValue';

const PLACEHOLDER = /\{(\w+)\}/g;

export function hasPlaceholders(text: string | null | undefined): boolean {
  return typeof text === 'string' && /\{\w+\}/.test(text);
}

// Each {word} becomes the display text of data's field of that name; a missing or null field leaves it as written.
export function fillPlaceholders(text: string | null | undefined, data?: unknown): string {
  if (typeof text !== 'string') return '';
  if (typeof data !== 'object' || data === null || Array.isArray(data)) return text;
  const record = data as Record<string, unknown>;
  return text.replace(PLACEHOLDER, (whole, word: string) => {
    if (!Object.prototype.hasOwnProperty.call(record, word) || record[word] == null) return whole;
    return formatFieldValue(word, record[word]);
  });
}
