import { describe, expect, it } from 'vitest';
import { DateRangeView } from './dateRange';
import { groupKitLogs, groupLogsByDate } from './groupKitLogs';
import { indicatorSegments } from './indicatorSegments';
import { isGroup, type KitLogEntry, type KitLogGroup, type TimelineElement } from './kitLogRecords';

// Set before the fixtures below are built: the kiosks run three hours behind UTC.
process.env.TZ = 'America/Sao_Paulo';

let nextId = 1;
function entry(createdAt: string, type: { id: number; name: string; color?: string } = { id: 4, name: 'Status' }): KitLogEntry {
  return { id: nextId++, createdAt, kitLogType: { color: '#000', ...type } };
}

// The shape of a timeline: each group as [key, total, members], an entry as its id.
function shape(elements: TimelineElement[]): unknown[] {
  return elements.map((element) => (isGroup(element) ? [element.createdAt, element.total, shape(element.items)] : element.id));
}

const local = (y: number, m: number, d: number) => new Date(y, m - 1, d);

describe('groupLogsByDate', () => {
  it('keys days in local time and keeps the order of first appearance', () => {
    const late = entry('2026-03-06T02:30:00.000Z'); // 5 March, 23:30 local
    const morning = entry('2026-03-06T12:00:00.000Z');
    const earlier = entry('2026-03-05T12:00:00.000Z');
    const groups = groupLogsByDate([morning, late, earlier], 'PP');
    expect(shape(groups)).toEqual([
      ['2026-03-06', 1, [morning.id]],
      ['2026-03-05', 2, [late.id, earlier.id]],
    ]);
    expect(groups.map((g) => g.dateRangeView)).toEqual(['PP', 'PP']);
  });

  it('reads group keys back as their first day, month or year when grouping again', () => {
    const days = groupLogsByDate(
      [entry('2025-12-31T15:00:00.000Z'), entry('2026-01-01T15:00:00.000Z'), entry('2026-01-20T15:00:00.000Z')],
      'PP',
    );
    const months = groupLogsByDate(days, 'MMM yy', 'yyyy-MM');
    const years = groupLogsByDate(months, 'yyyy', 'yyyy');
    expect(years.map((y) => [y.createdAt, y.total, (y.items as KitLogGroup[]).map((m) => [m.createdAt, m.total])])).toEqual([
      ['2025', 1, [['2025-12', 1]]],
      ['2026', 2, [['2026-01', 2]]],
    ]);
  });
});

describe('groupKitLogs', () => {
  const a = entry('2024-06-10T13:00:00.000Z');
  const b = entry('2024-06-10T15:00:00.000Z');
  const c = entry('2024-07-02T13:00:00.000Z');
  const d = entry('2025-02-01T13:00:00.000Z');
  const all = [a, b, c, d];

  it.each([
    ['one day: the entries themselves', new DateRangeView(local(2024, 6, 10), local(2024, 6, 10)), [a.id, b.id, c.id, d.id]],
    [
      'days of a shorter span',
      new DateRangeView(local(2024, 6, 1), local(2024, 6, 20)),
      [
        ['2024-06-10', 2, [a.id, b.id]],
        ['2024-07-02', 1, [c.id]],
        ['2025-02-01', 1, [d.id]],
      ],
    ],
    [
      'only a start: days',
      new DateRangeView(local(2024, 1, 1), undefined),
      [
        ['2024-06-10', 2, [a.id, b.id]],
        ['2024-07-02', 1, [c.id]],
        ['2025-02-01', 1, [d.id]],
      ],
    ],
    [
      'months of days',
      new DateRangeView(local(2024, 6, 1), local(2024, 8, 1)),
      [
        ['2024-06', 2, [['2024-06-10', 2, [a.id, b.id]]]],
        ['2024-07', 1, [['2024-07-02', 1, [c.id]]]],
        ['2025-02', 1, [['2025-02-01', 1, [d.id]]]],
      ],
    ],
    [
      'years of months of days',
      new DateRangeView(local(2024, 1, 1), local(2025, 12, 31)),
      [
        [
          '2024',
          3,
          [
            ['2024-06', 2, [['2024-06-10', 2, [a.id, b.id]]]],
            ['2024-07', 1, [['2024-07-02', 1, [c.id]]]],
          ],
        ],
        ['2025', 1, [['2025-02', 1, [['2025-02-01', 1, [d.id]]]]]],
      ],
    ],
  ])('%s', (_name, range, expected) => {
    expect(shape(groupKitLogs(all, range))).toEqual(expected);
  });

  it('follows the order the entries came in, newest first', () => {
    const range = new DateRangeView(local(2024, 1, 1), local(2025, 12, 31));
    expect(shape(groupKitLogs([...all].reverse(), range)).map((year) => (year as unknown[])[0])).toEqual(['2025', '2024']);
  });
});

describe('indicatorSegments', () => {
  const status = { id: 4, name: 'Status', color: '#9333ea' };
  const stockEntry = { id: 6, name: 'Entrada no estoque', color: '#059669' };
  const created = { id: 1, name: 'Cadastro', color: '#16a34a' };

  it.each([
    ['no entries', [], []],
    ['one type only', [status, status], []],
    [
      'three to one, ordered by type id',
      [stockEntry, status, status, status],
      [
        ['Status', 'Status', 75],
        ['Entrada no estoque', 'Entrada', 25],
      ],
    ],
    [
      'thirds rounded',
      [created, status, stockEntry],
      [
        ['Cadastro', 'Cadastro', 33],
        ['Status', 'Status', 33],
        ['Entrada no estoque', 'Entrada', 33],
      ],
    ],
  ])('%s', (_name, types, expected) => {
    const segments = indicatorSegments(types.map((type) => entry('2024-01-01T12:00:00.000Z', type)));
    expect(segments.map((s) => [s.name, s.word, s.percent])).toEqual(expected);
  });

  it('counts entries without a type under one nameless share instead of failing', () => {
    const segments = indicatorSegments([
      { id: 1, createdAt: '2024-01-01T12:00:00Z', kitLogType: null },
      entry('2024-01-01T12:00:00Z', status),
    ]);
    expect(segments.map((s) => [s.name, s.count, s.percent])).toEqual([
      ['', 1, 50],
      ['Status', 1, 50],
    ]);
  });
});
