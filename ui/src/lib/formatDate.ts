import { format, isValid, parseISO } from 'date-fns';
import { ptBR } from 'date-fns/locale';

// Formats in the computer's time zone with Brazilian Portuguese names, weeks from Sunday.
// No date, or one that cannot be read, gives empty text rather than an exception in a screen.
export function formatDate(date: Date | string | null | undefined, pattern = 'P'): string {
  if (date === null || date === undefined || date === '') return '';
  const value = typeof date === 'string' ? parseISO(date) : date;
  if (!isValid(value)) return '';
  return format(value, pattern, { locale: ptBR, weekStartsOn: 0 });
}
