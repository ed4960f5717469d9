import { endOfDay, formatISO, startOfDay } from 'date-fns';

// The three instants of the count reads, as local date-times with whole seconds and the local
// offset ("Z" at offset zero); the end of today goes out as 23:59:59.
export type TimePoints = { now: string; startOfToday: string; endOfToday: string };

export function localIsoSeconds(date: Date): string {
  return formatISO(date);
}

export function dayTimePoints(now: Date): TimePoints {
  return {
    now: localIsoSeconds(now),
    startOfToday: localIsoSeconds(startOfDay(now)),
    endOfToday: localIsoSeconds(endOfDay(now)),
  };
}

// The in-progress read and the time flags work on the current time in whole seconds.
export function wholeSeconds(date: Date): Date {
  return new Date(Math.floor(date.getTime() / 1000) * 1000);
}
