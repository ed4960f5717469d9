import { afterAll, describe, expect, it, vi } from 'vitest';
import { agendaQuery, viewRange, type AgendaView } from './agendaRange';
import { parseDateParam, parseLocationsParam, uniqueIds } from './agendaParams';
import { buildLocationTree, initialCheckState, selectionAfterCheck, type TreeDepartment } from './locationTree';

const previousZone = process.env.TZ;
process.env.TZ = 'America/Sao_Paulo';
afterAll(() => {
  process.env.TZ = previousZone;
  vi.useRealTimers();
});

describe('range of each view', () => {
  it.each<[AgendaView, string, string, string]>([
    // May 2024 starts on a Wednesday and ends on a Friday: the grid runs Sunday 28 April to Saturday 1 June.
    ['month', '2024-05-10', '2024-04-28T00:00:00-03:00', '2024-06-02T00:00:00-03:00'],
    ['month', '2024-05-31', '2024-04-28T00:00:00-03:00', '2024-06-02T00:00:00-03:00'],
    // September 2024 starts on a Sunday.
    ['month', '2024-09-15', '2024-09-01T00:00:00-03:00', '2024-10-06T00:00:00-03:00'],
    ['week', '2024-05-30', '2024-05-26T00:00:00-03:00', '2024-06-02T00:00:00-03:00'],
    ['week', '2024-05-26', '2024-05-26T00:00:00-03:00', '2024-06-02T00:00:00-03:00'],
    ['day', '2024-05-31', '2024-05-31T00:00:00-03:00', '2024-06-01T00:00:00-03:00'],
    ['agenda', '2024-05-10', '2024-05-10T00:00:00-03:00', '2024-06-10T00:00:00-03:00'],
  ])('%s of %s', (view, day, start, end) => {
    const range = viewRange(view, parseDateParam(day));
    expect(range.start.toISOString()).toBe(new Date(start).toISOString());
    expect(range.end.toISOString()).toBe(new Date(end).toISOString());
  });

  it('asks for every surgery overlapping the range, in local time with its offset', () => {
    const query = new URLSearchParams(agendaQuery(viewRange('month', parseDateParam('2024-05-10')), [5, 6], 2));
    expect([...query.entries()]).toEqual([
      ['populate', 'surgeryType,medicalSpecialty,location,location.department,kits,kits.photo'],
      ['filters[location][$in]', '5'],
      ['filters[location][$in]', '6'],
      ['filters[startDate][$lt]', '2024-06-02T00:00:00.000-03:00'],
      ['filters[endDate][$gte]', '2024-04-28T00:00:00.000-03:00'],
      ['pagination[pageSize]', '100'],
      ['pagination[page]', '2'],
    ]);
  });

  it('leaves the room filter out while no room is chosen', () => {
    expect(agendaQuery(viewRange('day', new Date()), [])).not.toContain('filters%5Blocation');
  });
});

describe('address parameters', () => {
  it.each([
    ['2024-05-10', '2024-05-10T03:00:00.000Z'],
    ['2024-02-30', 'today'],
    ['2024-5-10', 'today'],
    ['amanhã', 'today'],
    ['', 'today'],
    [null, 'today'],
  ])('date %s', (value, expected) => {
    vi.useFakeTimers({ now: new Date('2025-01-20T15:00:00Z') });
    const today = '2025-01-20T03:00:00.000Z';
    expect(parseDateParam(value).toISOString()).toBe(expected === 'today' ? today : expected);
    vi.useRealTimers();
  });

  it.each([
    [null, []],
    ['', [0]],
    ['5,6', [5, 6]],
    ['5,abc,2.5,-1,,7', [5, 7]],
    ['x', []],
  ])('locations %j', (value, expected) => {
    expect(parseLocationsParam(value)).toEqual(expected);
  });

  it('keeps the first of repeated ids', () => {
    expect(uniqueIds([6, 5, 6, 7, 5])).toEqual([6, 5, 7]);
  });
});

describe('room tree', () => {
  const room = (id: number, name: string) => ({ id, name, module_role: { is_surgery_room: true } });
  const departments: TreeDepartment[] = [
    {
      id: 1,
      name: 'Norte',
      color: '#2563eb',
      locations: [{ id: 4, name: 'Área Limpa', module_role: { is_surgery_room: false } }, room(5, 'Sala 1'), room(6, 'Sala 2')],
    },
    { id: 2, name: 'Sul', color: '#16a34a', locations: [room(8, 'Sala 3')] },
    { id: 3, name: 'CME', color: '#64748b', locations: [{ id: 3, name: 'Estoque' }] },
  ];
  const tree = buildLocationTree(departments);

  it('lists the surgery rooms of each department only', () => {
    expect(tree.map((node) => [node.key, node.label, node.data.ids])).toEqual([
      ['departments.1', 'Norte', [5, 6]],
      ['departments.2', 'Sul', [8]],
    ]);
    expect(tree[0].children!.map((node) => node.key)).toEqual(['locations.5', 'locations.6']);
  });

  it.each([
    [[], { 'locations.5': true, 'locations.6': true, 'departments.1': true, 'locations.8': true, 'departments.2': true }],
    [[5], { 'locations.5': true, 'departments.1': 'partial' }],
    [[5, 6], { 'locations.5': true, 'locations.6': true, 'departments.1': true }],
    [[0], {}],
  ])('check state of %j', (selected, expected) => {
    const state = initialCheckState(tree, selected);
    const summary = Object.fromEntries(
      Object.entries(state).map(([key, value]) => [key, value.partialChecked ? 'partial' : value.checked]),
    );
    expect(summary).toEqual(expected);
  });

  it.each([
    ['unchecking a room removes it', [5, 6, 8], { 'locations.5': { checked: true }, 'locations.8': { checked: true } }, [5, 8]],
    [
      'checking a department adds its rooms',
      [8],
      { 'locations.5': { checked: true }, 'locations.6': { checked: true }, 'locations.8': { checked: true } },
      [8, 5, 6],
    ],
    ['unchecking everything leaves nothing', [5, 6, 8], {}, []],
    ['the empty choice gives way to the first room', [0], { 'locations.6': { checked: true } }, [6]],
    ['ids outside the tree are kept', [99, 5], { 'locations.5': { checked: true }, 'locations.6': { checked: true } }, [99, 5, 6]],
  ])('%s', (_name, selected, state, expected) => {
    expect(selectionAfterCheck(tree, state, selected)).toEqual(expected);
  });
});
