import { endOfDay, endOfMonth, endOfWeek, isValid, parse, startOfDay, startOfMonth, startOfWeek } from 'date-fns';

export const DateRangePreset = {
  Today: 0,
  ThisWeek: 1,
  ThisMonth: 2,
  LastMonth: 3,
  Past12Months: 4,
} as const;

export type DateRangePresetOption = { range: number; label: string; initDate: Date; endDate?: Date };

// Worked out from the clock each time they are applied, so a kiosk left open past midnight
// still means the new day by "Hoje". Weeks run from Sunday to Saturday.
export function dateRangePresets(now: Date = new Date()): DateRangePresetOption[] {
  const week = { weekStartsOn: 0 } as const;
  return [
    { range: DateRangePreset.Today, label: 'Hoje', initDate: startOfDay(now) },
    { range: DateRangePreset.ThisWeek, label: 'Essa Semana', initDate: startOfWeek(now, week), endDate: endOfWeek(now, week) },
    { range: DateRangePreset.ThisMonth, label: 'Esse Mês', initDate: startOfMonth(now), endDate: endOfMonth(now) },
  ];
}

export const DAY_PARAM_FORMAT = 'yyyy-MM-dd';

// A day of the address ("yyyy-MM-dd") as 00:00 local time; anything else, or a day that does not exist, is nothing.
export function readDayParam(text: string | null | undefined): Date | undefined {
  if (!text || !/^\d{4}-\d{2}-\d{2}$/.test(text)) return undefined;
  const day = parse(text, DAY_PARAM_FORMAT, new Date());
  return isValid(day) ? day : undefined;
}

export type AppliedRange = { selectedDateRange?: number; start?: Date; end?: Date };

// The span the address asks for: a preset number wins over custom days; no parameter at all means "Hoje".
export function applyDateRangeParams(
  params: { dateRange: string | null; initDate: string | null; endDate: string | null },
  now: Date = new Date(),
): AppliedRange {
  const { dateRange, initDate, endDate } = params;
  if (dateRange !== null || (initDate === null && endDate === null)) {
    const wanted = dateRange ?? String(DateRangePreset.Today);
    const preset = dateRangePresets(now).find((option) => String(option.range) === wanted);
    return { selectedDateRange: preset?.range, start: preset?.initDate, end: preset?.endDate ?? endOfDay(now) };
  }
  return { start: readDayParam(initDate), end: readDayParam(endDate) };
}
