import { useCallback, useMemo } from 'react';
import { useSearchParams } from 'react-router';
import { format, isValid } from 'date-fns';
import { DateRangeView } from './DateRangeView';
import { applyDateRangeParams, DAY_PARAM_FORMAT } from './presets';

export type DateRangeSelectEvent = { value?: number | null };

// The span of the history, kept in the address (dateRange, or initDate and endDate).
export function useDateRange() {
  const [searchParams, setSearchParams] = useSearchParams();
  const dateRange = searchParams.get('dateRange');
  const initDate = searchParams.get('initDate');
  const endDate = searchParams.get('endDate');
  // Part of the key, so the first change after midnight works the presets out for the new day.
  const today = format(new Date(), DAY_PARAM_FORMAT);

  const { selectedDateRange, selectedDateRangeView } = useMemo(() => {
    const applied = applyDateRangeParams({ dateRange, initDate, endDate });
    return { selectedDateRange: applied.selectedDateRange, selectedDateRangeView: new DateRangeView(applied.start, applied.end) };
    // eslint-disable-next-line react-hooks/exhaustive-deps -- today is a key only, see above
  }, [dateRange, initDate, endDate, today]);

  const handleDateRangeSelect = useCallback(
    (event: DateRangeSelectEvent) => {
      if (event.value === null || event.value === undefined) return;
      const next = new URLSearchParams(searchParams);
      next.set('dateRange', String(event.value));
      next.set('page', '1');
      next.delete('initDate');
      next.delete('endDate');
      setSearchParams(next);
    },
    [searchParams, setSearchParams],
  );

  const handleCustomDateRange = useCallback(
    (start?: Date | null, end?: Date | null) => {
      const next = new URLSearchParams(searchParams);
      if (start && isValid(start)) next.set('initDate', format(start, DAY_PARAM_FORMAT));
      if (end && isValid(end)) next.set('endDate', format(end, DAY_PARAM_FORMAT));
      next.set('page', '1');
      next.delete('dateRange');
      setSearchParams(next);
    },
    [searchParams, setSearchParams],
  );

  return { selectedDateRange, selectedDateRangeView, handleDateRangeSelect, handleCustomDateRange };
}
