import { addDays, endOfMonth, format, startOfDay, startOfMonth, startOfWeek } from 'date-fns';

export type AgendaView = 'month' | 'week' | 'day' | 'agenda';

export const AGENDA_LENGTH_DAYS = 30;

export type Range = { start: Date; end: Date };

const WEEK = { weekStartsOn: 0 } as const;

// What each view draws, as local days from the start up to (not including) the end.
export function viewRange(view: AgendaView, date: Date): Range {
  switch (view) {
    case 'month': {
      const start = startOfWeek(startOfMonth(date), WEEK);
      const lastWeek = startOfWeek(endOfMonth(date), WEEK);
      return { start, end: addDays(lastWeek, 7) };
    }
    case 'week': {
      const start = startOfWeek(date, WEEK);
      return { start, end: addDays(start, 7) };
    }
    case 'day': {
      const start = startOfDay(date);
      return { start, end: addDays(start, 1) };
    }
    case 'agenda': {
      // The list runs from the day to the end of the thirtieth day after it.
      const start = startOfDay(date);
      return { start, end: addDays(start, AGENDA_LENGTH_DAYS + 1) };
    }
  }
}

// Local time with its offset, so the service compares the same instants the calendar draws.
export function localInstant(date: Date): string {
  return format(date, "yyyy-MM-dd'T'HH:mm:ss.SSSxxx");
}

export const AGENDA_POPULATE = 'surgeryType,medicalSpecialty,location,location.department,kits,kits.photo';

// Every surgery that overlaps the range: it starts before the range ends and ends at or after its start.
export function agendaQuery(range: Range, locationIds: number[], page = 1): string {
  const params = new URLSearchParams();
  params.append('populate', AGENDA_POPULATE);
  for (const id of locationIds) params.append('filters[location][$in]', String(id));
  params.append('filters[startDate][$lt]', localInstant(range.end));
  params.append('filters[endDate][$gte]', localInstant(range.start));
  params.append('pagination[pageSize]', '100');
  params.append('pagination[page]', String(page));
  return params.toString();
}
