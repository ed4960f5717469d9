import { describe, expect, it } from 'vitest';
import { kitAvailability } from './availability';
import type { SurgeryKit, SurgeryRecord } from '@/surgeries/types';

const at = (time: string) => new Date(`2024-05-10T${time}:00-03:00`);

function booked(id: number, start: string, end: string, extra: Partial<SurgeryRecord> = {}): SurgeryRecord {
  return { id, startDate: at(start).toISOString(), endDate: at(end).toISOString(), ...extra };
}

function kit(id: number, surgeries: SurgeryRecord[]): SurgeryKit {
  return { id, name: `Kit ${id}`, surgeries };
}

describe('kit availability', () => {
  // The new surgery runs 09:00-10:00 unless a case says otherwise.
  it.each<[string, SurgeryRecord[], number, string, string, string | undefined, boolean]>([
    ['no surgery at all', [], 1, '09:00', '10:00', undefined, true],
    ['ends exactly where the window starts (08:00 + 1 h)', [booked(1, '06:00', '08:00')], 1, '09:00', '10:00', undefined, true],
    ['ends one minute into the window', [booked(1, '06:00', '08:00')], 1, '08:59', '10:00', undefined, false],
    ['starts exactly where the window ends', [booked(1, '11:00', '12:00')], 1, '09:00', '10:00', undefined, true],
    ['starts one minute before the window ends', [booked(1, '10:59', '12:00')], 1, '09:00', '10:00', undefined, false],
    ['no hours of margin: back to back', [booked(1, '08:00', '09:00')], 0, '09:00', '10:00', undefined, true],
    ['wider margin catches it', [booked(1, '06:00', '08:00')], 2, '09:00', '10:00', undefined, false],
    ['inside the new surgery', [booked(1, '09:15', '09:45')], 0, '09:00', '10:00', undefined, false],
    [
      'its only overlapping surgery was cancelled',
      [booked(1, '09:00', '10:00', { isCancelled: true })],
      1,
      '09:00',
      '10:00',
      undefined,
      true,
    ],
    ['the surgery being changed holds its own kit', [booked(7, '09:00', '10:00')], 1, '09:00', '10:00', '7', true],
    [
      'a kit of the changed surgery booked elsewhere at the new time',
      [booked(7, '13:00', '14:00'), booked(8, '09:30', '11:00')],
      1,
      '09:00',
      '10:00',
      '7',
      false,
    ],
    ['another surgery with the same number as text', [booked(70, '09:00', '10:00')], 0, '09:00', '10:00', '7', false],
  ])('%s', (_name, surgeries, hours, start, end, editedId, expected) => {
    const { available } = kitAvailability([kit(1, surgeries)], { startDate: at(start), endDate: at(end) }, hours, editedId);
    expect(available.length === 1).toBe(expected);
  });

  it('keeps reply order and picks the chosen kits among the free ones', () => {
    const kits = [kit(3, []), kit(1, [booked(9, '09:00', '10:00')]), kit(2, [])];
    const result = kitAvailability(kits, { startDate: at('09:00'), endDate: at('10:00'), kits: [1, 2] }, 1);
    expect(result.available.map((k) => k.id)).toEqual([3, 2]);
    expect(result.selected.map((k) => k.id)).toEqual([2]);
  });
});
