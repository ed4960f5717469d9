import { describe, expect, it } from 'vitest';
import { inProgressRow, roomsInUse, surgeryCenterSlices, timeFlagSlices, type InProgressSurgeryRecord } from './inProgressRows';

const NOW = new Date('2024-03-05T12:00:00Z');
const north = { name: 'Centro Cirúrgico Norte', color: '#1d4ed8' };
const south = { name: 'Centro Cirúrgico Sul', color: '#be185d' };

function surgery(id: number, room: { id: number; name: string; department: typeof north } | null, startHour: number, hours: number) {
  const start = new Date(Date.UTC(2024, 2, 5, startHour));
  return {
    id,
    startDate: start.toISOString(),
    endDate: new Date(start.getTime() + hours * 3_600_000).toISOString(),
    surgeryType: { name: 'Eletiva', color: '#7c3aed' },
    medicalSpecialty: { label: 'Ortopedia' },
    location: room,
    kits: [{ id: 1 }, { id: 2 }],
  } satisfies InProgressSurgeryRecord;
}

const room1 = { id: 5, name: 'Sala Cirúrgica 1', department: north };
const room2 = { id: 6, name: 'Sala Cirúrgica 2', department: north };
const room3 = { id: 8, name: 'Sala Cirúrgica 3', department: south };

describe('in-progress rows', () => {
  it('shows the planned length and a flag from the planned end, also for an overrun', () => {
    // Planned 10:00-11:00, now 12:00: 100 % over.
    expect(inProgressRow(surgery(1, room1, 10, 1), NOW)).toMatchObject({
      type: 'Eletiva',
      type_color: '#7c3aed',
      medicalSpecialty: 'Ortopedia',
      surgery_room: 'Sala Cirúrgica 1',
      surgery_center: 'Centro Cirúrgico Norte',
      surgery_center_color: '#1d4ed8',
      qty_kits: 2,
      duration: '1h',
      flag: 3,
    });
  });

  it('fills a surgery without its relations with dashes instead of failing', () => {
    const row = inProgressRow({ id: 9, startDate: '2024-03-05T11:00:00Z', endDate: '2024-03-05T13:30:00Z' }, NOW);
    expect(row).toMatchObject({
      type: '—',
      medicalSpecialty: '—',
      surgery_room: '—',
      surgery_center: '—',
      qty_kits: 0,
      duration: '2h 30min',
      flag: 1,
    });
  });

  it.each([
    ['two surgeries in one room keep one room busy', [surgery(1, room1, 10, 4), surgery(2, room1, 11, 4)], 1],
    ['three rooms', [surgery(1, room1, 10, 4), surgery(2, room2, 11, 4), surgery(3, room3, 11, 4)], 3],
    ['surgeries without a room count one each', [surgery(1, null, 10, 4), surgery(2, null, 11, 4), surgery(3, room1, 11, 4)], 3],
    ['none', [], 0],
  ])('rooms in use: %s', (_case, records, rooms) => {
    expect(roomsInUse(records.map((record) => inProgressRow(record, NOW)))).toBe(rooms);
  });

  it('counts every time flag, always three slices in flag order', () => {
    const rows = [surgery(1, room1, 11, 2), surgery(2, room2, 10, 1), surgery(3, room3, 9, 2.5)].map((r) => inProgressRow(r, NOW));
    expect(rows.map((row) => row.flag)).toEqual([1, 3, 2]);
    expect(timeFlagSlices(rows)).toEqual([
      { id: 'Dentro do horário', value: 1, color: '#22c55e' },
      { id: 'Extrapolado até 25%', value: 1, color: '#eab308' },
      { id: 'Extrapolado acima de 25%', value: 1, color: '#ef4444' },
    ]);
    expect(timeFlagSlices([]).map((slice) => slice.value)).toEqual([0, 0, 0]);
  });

  it('makes one surgery-centre slice per centre, in order of first appearance', () => {
    const rows = [surgery(1, room3, 11, 2), surgery(2, room1, 11, 2), surgery(3, room3, 11, 2)].map((r) => inProgressRow(r, NOW));
    expect(surgeryCenterSlices(rows)).toEqual([
      { id: 'Centro Cirúrgico Sul', value: 2, color: '#be185d' },
      { id: 'Centro Cirúrgico Norte', value: 1, color: '#1d4ed8' },
    ]);
    expect(surgeryCenterSlices([])).toEqual([]);
  });
});
