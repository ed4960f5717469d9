import { isSameDay } from 'date-fns';
import { formatDate } from '@/lib/formatDate';
import { asDate } from './toCalendarEvent';

function capitalised(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

function longDay(date: Date): string {
  return `${capitalised(formatDate(date, 'EEEE'))}, ${formatDate(date, "dd 'de' MMMM")}`;
}

export type RangePart = { text: string; bold?: boolean };

// The pieces of a schedule line, in local time: the end's date is repeated only when it falls on another day.
export function dateRangeParts(start: Date, end?: Date | null): RangePart[] {
  const parts: RangePart[] = [{ text: longDay(start) }, { text: `- ${formatDate(start, 'HH:mm')}` }];
  if (!end) return [...parts, { text: '- Em andamento', bold: true }];
  parts.push({ text: 'até' });
  if (!isSameDay(start, end)) parts.push({ text: `${longDay(end)} -` });
  parts.push({ text: formatDate(end, 'HH:mm') });
  return parts;
}

// The reminder's lead time in hours and minutes; a lead under an hour never reads as zero hours.
export function noticeText(notifyAt: string | Date | null | undefined, start: Date | undefined): string | undefined {
  const notify = asDate(notifyAt);
  if (!notify || !start) return undefined;
  const minutes = Math.trunc((start.getTime() - notify.getTime()) / 60_000);
  if (minutes <= 0) return 'Notificar no início da cirurgia';
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  const lead = [hours > 0 ? `${hours} hora(s)` : '', rest > 0 ? `${rest} minuto(s)` : ''].filter(Boolean).join(' e ');
  return `Notificar ${lead} antes da cirurgia`;
}
