import { formatDuration } from '@/lib/formatDuration';

export type EndedSurgery = { startedAt?: string | null; endedAt?: string | null };

// From the real start to the real end; records whose times cannot be read or run backwards are left out.
export function averageSurgeryMs(surgeries: EndedSurgery[]): number | undefined {
  const lengths = surgeries
    .map((surgery) => new Date(surgery.endedAt ?? NaN).getTime() - new Date(surgery.startedAt ?? NaN).getTime())
    .filter((ms) => Number.isFinite(ms) && ms >= 0);
  if (lengths.length === 0) return undefined;
  return lengths.reduce((sum, ms) => sum + ms, 0) / lengths.length;
}

export function averageSurgeryTime(surgeries: EndedSurgery[]): string {
  return formatDuration(averageSurgeryMs(surgeries));
}
