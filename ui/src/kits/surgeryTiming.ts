import { formatDuration } from '@/lib/formatDuration';
import { formatDate } from '@/lib/formatDate';

export type TimingTone = 'started' | 'late' | 'soon' | 'ahead';

export type SurgeryTiming = { tone: TimingTone; text: string };

export const TIMING_COLOURS: Record<TimingTone, string> = {
  started: 'text-blue-600',
  late: 'text-red-600',
  soon: 'text-orange-500',
  ahead: 'text-green-600',
};

// Whole minutes from now to the start, cut toward zero: positive while the start lies ahead.
export function minutesToStart(startDate: string | Date, now: Date): number {
  return Math.trunc((new Date(startDate).getTime() - now.getTime()) / 60_000);
}

export function surgeryTiming(surgery: { startDate: string | Date; startedAt?: string | null }, now: Date): SurgeryTiming {
  if (surgery.startedAt) {
    return { tone: 'started', text: `Cirurgia iniciada em ${formatDate(surgery.startedAt, "dd/MM/yyyy 'às' HH:mm")}` };
  }
  const minutes = minutesToStart(surgery.startDate, now);
  const duration = formatDuration(Math.abs(minutes) * 60_000);
  if (minutes <= 0) return { tone: 'late', text: `Atraso de ${duration}` };
  return { tone: minutes <= 30 ? 'soon' : 'ahead', text: `Início em ${duration}` };
}

function capitalised(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

// "Ter, 15 dez - 10:00 até 12:00"; the end's day is repeated only when it falls on another day.
export function surgeryDateText(startDate: string | Date, endDate: string | Date | null | undefined): string {
  const start = `${capitalised(formatDate(startDate, 'EEEEEE'))}, ${formatDate(startDate, 'dd MMM')} - ${formatDate(startDate, 'HH:mm')}`;
  if (!endDate) return start;
  const sameDay = formatDate(startDate, 'yyyy-MM-dd') === formatDate(endDate, 'yyyy-MM-dd');
  const endDay = sameDay ? '' : `${capitalised(formatDate(endDate, 'EEEEEE'))}, ${formatDate(endDate, 'dd MMM')} - `;
  return `${start} até ${endDay}${formatDate(endDate, 'HH:mm')}`;
}
