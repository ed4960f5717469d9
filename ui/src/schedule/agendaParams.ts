import { useCallback, useMemo } from 'react';
import { useSearchParams } from 'react-router';
import { format, isValid, parse, startOfToday } from 'date-fns';

const DATE_PATTERN = 'yyyy-MM-dd';

// The agenda's day as local midnight; anything that is not a real "yyyy-MM-dd" day means today.
export function parseDateParam(value: string | null): Date {
  if (!value || !/^\d{4}-\d{2}-\d{2}$/.test(value)) return startOfToday();
  const date = parse(value, DATE_PATTERN, new Date());
  return isValid(date) && format(date, DATE_PATTERN) === value ? date : startOfToday();
}

// Absent: no choice yet. Empty: the user unchecked every room, which the id 0 (no location) stands for.
// Pieces that are not whole numbers are dropped.
export function parseLocationsParam(value: string | null): number[] {
  if (value === null) return [];
  if (value === '') return [0];
  return value
    .split(',')
    .filter((piece) => /^\d+$/.test(piece.trim()))
    .map((piece) => Number(piece.trim()));
}

export function uniqueIds(ids: number[]): number[] {
  return [...new Set(ids)];
}

export function useDateParam(): [Date, (date: Date) => void] {
  const [params, setParams] = useSearchParams();
  const value = params.get('date');
  const date = useMemo(() => parseDateParam(value), [value]);
  const setDate = useCallback(
    (next: Date) =>
      setParams((current) => {
        const updated = new URLSearchParams(current);
        updated.set('date', format(next, DATE_PATTERN));
        return updated;
      }),
    [setParams],
  );
  return [date, setDate];
}

export function useLocationsParam(): [number[], (ids: number[]) => void] {
  const [params, setParams] = useSearchParams();
  const value = params.get('locations');
  const ids = useMemo(() => parseLocationsParam(value), [value]);
  const setIds = useCallback(
    (next: number[]) =>
      setParams((current) => {
        const updated = new URLSearchParams(current);
        updated.set('locations', uniqueIds(next).join(','));
        return updated;
      }),
    [setParams],
  );
  return [ids, setIds];
}
