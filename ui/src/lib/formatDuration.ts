import { intervalToDuration } from 'date-fns';

const MINUTE_MS = 60_000;

// Counted from the epoch in local calendar terms, seconds dropped: 90 minutes read "1h 30min".
// Anything that is not a length of at least a minute (no data, NaN, negative) reads as empty text.
export function formatDuration(ms: number | null | undefined): string {
  if (typeof ms !== 'number' || !Number.isFinite(ms) || ms < MINUTE_MS) return '';
  const end = new Date(ms);
  if (Number.isNaN(end.getTime())) return '';
  const { years, months, days, hours, minutes } = intervalToDuration({ start: new Date(0), end });
  const parts: [number | undefined, string][] = [
    [years, 'a'],
    [months, 'm'],
    [days, 'd'],
    [hours, 'h'],
    [minutes, 'min'],
  ];
  return parts
    .filter(([value]) => value)
    .map(([value, unit]) => `${value}${unit}`)
    .join(' ');
}
