import { useCallback, useMemo, useRef } from 'react';
import { useLocation, useNavigation, useSearchParams } from 'react-router';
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

type ParamsUpdate = (current: URLSearchParams) => URLSearchParams;

// The agenda writes its day and rooms to the address, some of it once its reads arrive. A write
// made while the router is on its way to another screen (whose code is still loading) would take
// the place of that navigation and bring the agenda back, so it is left out.
function useAgendaSearchParams(): [URLSearchParams, (update: ParamsUpdate) => void] {
  const [params, setParams] = useSearchParams();
  const navigation = useNavigation();
  const { pathname } = useLocation();
  const leaving = useRef(false);
  leaving.current = navigation.state !== 'idle' && navigation.location !== undefined && navigation.location.pathname !== pathname;
  const write = useCallback(
    (update: ParamsUpdate) => {
      if (!leaving.current) setParams(update);
    },
    [setParams],
  );
  return [params, write];
}

export function useDateParam(): [Date, (date: Date) => void] {
  const [params, setParams] = useAgendaSearchParams();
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
  const [params, setParams] = useAgendaSearchParams();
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
