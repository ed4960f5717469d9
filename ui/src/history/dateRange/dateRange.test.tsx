import { act, render, screen } from '@testing-library/react';
import { createMemoryRouter, RouterProvider, useLocation, useSearchParams } from 'react-router';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DateRangeView } from './DateRangeView';
import { applyDateRangeParams, dateRangePresets, readDayParam } from './presets';
import { useDateRange } from './useDateRange';

// Set before the tables below build their dates: the kiosks run three hours behind UTC.
process.env.TZ = 'America/Sao_Paulo';

afterEach(() => {
  vi.useRealTimers();
});

const local = (y: number, m: number, d: number, h = 0, min = 0, s = 0, ms = 0) => new Date(y, m - 1, d, h, min, s, ms);

describe('DateRangeView', () => {
  it.each([
    ['one day', local(2026, 12, 14), local(2026, 12, 14, 23, 59, 59, 999), 'HH:mm', [true, false, false], '14 dez 2026, segunda-feira'],
    ['two days', local(2026, 12, 13), local(2026, 12, 14, 23, 59), 'PP', [false, false, false], '13 dez 2026 - 14 dez 2026'],
    [
      'a month with no whole month in it',
      local(2026, 12, 1),
      local(2026, 12, 31, 23, 59),
      'PP',
      [false, false, false],
      '1 dez 2026 - 31 dez 2026',
    ],
    ['one whole month', local(2024, 1, 1), local(2024, 2, 1), 'MMM yy', [false, false, true], '1 jan 2024 - 1 fev 2024'],
    ['the 15th to the 15th', local(2024, 1, 15), local(2024, 2, 15), 'MMM yy', [false, false, true], '15 jan 2024 - 15 fev 2024'],
    ['one whole year', local(2024, 1, 1), local(2025, 1, 1), 'yyyy', [false, true, true], '1 jan 2024 - 1 jan 2025'],
    ['only a start', local(2026, 12, 14), undefined, 'PP', [false, false, false], 'a partir de 14 dez 2026'],
    ['only an end', undefined, local(2026, 12, 14), 'PP', [false, false, false], 'até 14 dez 2026'],
    ['an invalid end counts as none', local(2026, 12, 14), new Date('nope'), 'PP', [false, false, false], 'a partir de 14 dez 2026'],
  ])('%s', (_name, start, end, view, [single, years, months], text) => {
    const range = new DateRangeView(start, end);
    expect(range.view).toBe(view);
    expect([range.isSingleDay, range.hasDiffInYears, range.hasDiffInMonths]).toEqual([single, years, months]);
    expect(range.dateString).toBe(text);
  });

  it('keeps its view when set to no dates', () => {
    const range = new DateRangeView(local(2024, 1, 1), local(2025, 6, 1));
    range.setDates(undefined, undefined);
    expect(range.view).toBe('yyyy');
    expect(range.dateString).toBe('');
  });
});

describe('presets', () => {
  // A Wednesday morning.
  const now = local(2026, 12, 16, 10, 30);

  it('work out today, the Sunday-to-Saturday week and the month from the given clock', () => {
    const [today, week, month] = dateRangePresets(now);
    expect([today.label, today.initDate, today.endDate]).toEqual(['Hoje', local(2026, 12, 16), undefined]);
    expect([week.label, week.initDate, week.endDate]).toEqual(['Essa Semana', local(2026, 12, 13), local(2026, 12, 19, 23, 59, 59, 999)]);
    expect([month.label, month.initDate, month.endDate]).toEqual(['Esse Mês', local(2026, 12, 1), local(2026, 12, 31, 23, 59, 59, 999)]);
  });

  const endOfToday = local(2026, 12, 16, 23, 59, 59, 999);
  it.each([
    ['nothing in the address', {}, 0, local(2026, 12, 16), endOfToday],
    ['this week', { dateRange: '1' }, 1, local(2026, 12, 13), local(2026, 12, 19, 23, 59, 59, 999)],
    [
      'a preset wins over custom days',
      { dateRange: '2', initDate: '2024-01-01' },
      2,
      local(2026, 12, 1),
      local(2026, 12, 31, 23, 59, 59, 999),
    ],
    ['a preset no button offers', { dateRange: '3' }, undefined, undefined, endOfToday],
    ['custom days', { initDate: '2024-01-01', endDate: '2025-02-03' }, undefined, local(2024, 1, 1), local(2025, 2, 3)],
    ['only an end', { endDate: '2026-12-10' }, undefined, undefined, local(2026, 12, 10)],
    ['a day that does not exist is dropped', { initDate: '2024-02-30', endDate: '2024-03-05' }, undefined, undefined, local(2024, 3, 5)],
    ['text that is no day is dropped', { initDate: 'ontem', endDate: '2024-3-5' }, undefined, undefined, undefined],
  ])('%s', (_name, given: Record<string, string>, selected, start, end) => {
    const applied = applyDateRangeParams(
      { dateRange: given.dateRange ?? null, initDate: given.initDate ?? null, endDate: given.endDate ?? null },
      now,
    );
    expect(applied).toEqual({ selectedDateRange: selected, start, end });
  });

  it.each([
    ['2024-02-29', local(2024, 2, 29)],
    ['2023-02-29', undefined],
    ['20240101', undefined],
    ['', undefined],
    [null, undefined],
  ])('reads the day %s', (text, expected) => {
    expect(readDayParam(text)).toEqual(expected);
  });
});

function RangeProbe() {
  const { selectedDateRange, selectedDateRangeView, handleDateRangeSelect, handleCustomDateRange } = useDateRange();
  const [, setSearchParams] = useSearchParams();
  const location = useLocation();
  return (
    <div>
      <p data-testid="selected">{String(selectedDateRange)}</p>
      <p data-testid="text">{selectedDateRangeView.dateString}</p>
      <p data-testid="view">{selectedDateRangeView.view}</p>
      <p data-testid="address">{location.search}</p>
      <button onClick={() => handleDateRangeSelect({ value: 2 })}>month</button>
      <button onClick={() => handleDateRangeSelect({ value: null })}>deselect</button>
      <button onClick={() => handleCustomDateRange(undefined, local(2026, 12, 20))}>end</button>
      <button onClick={() => handleCustomDateRange(new Date('nope'), undefined)}>bad start</button>
      <button onClick={() => setSearchParams((params) => (params.set('page', '2'), params))}>page 2</button>
    </div>
  );
}

function renderProbe(search: string) {
  const router = createMemoryRouter([{ path: '/kit-history/step-2', element: <RangeProbe /> }], {
    initialEntries: [`/kit-history/step-2${search}`],
  });
  render(<RouterProvider router={router} />);
}

const text = (id: string) => screen.getByTestId(id).textContent;

describe('useDateRange', () => {
  it('shows today as today after midnight on a kiosk left open', () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(local(2026, 12, 14, 22, 0));
    renderProbe('?kit=1');
    expect([text('selected'), text('view'), text('text')]).toEqual(['0', 'HH:mm', '14 dez 2026, segunda-feira']);

    vi.setSystemTime(local(2026, 12, 15, 0, 30));
    act(() => screen.getByText('page 2').click());
    expect([text('selected'), text('view'), text('text')]).toEqual(['0', 'HH:mm', '15 dez 2026, terça-feira']);
  });

  it('writes presets and custom days to the address, page back to 1, other parameters kept', () => {
    renderProbe('?kit=7&page=3&initDate=2026-01-01&doctor=ana');
    expect(text('selected')).toBe('undefined');

    act(() => screen.getByText('month').click());
    expect(new URLSearchParams(text('address')).toString()).toBe('kit=7&page=1&doctor=ana&dateRange=2');

    act(() => screen.getByText('deselect').click());
    expect(new URLSearchParams(text('address')).toString()).toBe('kit=7&page=1&doctor=ana&dateRange=2');

    act(() => screen.getByText('end').click());
    expect(new URLSearchParams(text('address')).toString()).toBe('kit=7&page=1&doctor=ana&endDate=2026-12-20');
    expect(text('text')).toBe('até 20 dez 2026');

    act(() => screen.getByText('bad start').click());
    expect(new URLSearchParams(text('address')).toString()).toBe('kit=7&page=1&doctor=ana&endDate=2026-12-20');
  });
});
