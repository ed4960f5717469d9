import { describe, expect, it } from 'vitest';
import { averageSurgeryTime } from './averageSurgeryTime';

const at = (time: string) => `2024-03-05T${time}:00.000Z`;

describe('averageSurgeryTime', () => {
  it.each([
    ['one surgery of 90 minutes', [{ startedAt: at('10:00'), endedAt: at('11:30') }], '1h 30min'],
    ['from the real start, not the planned one', [{ startDate: at('08:00'), startedAt: at('10:00'), endedAt: at('12:00') }], '2h'],
    [
      'the mean of several',
      [
        { startedAt: at('10:00'), endedAt: at('11:00') },
        { startedAt: at('10:00'), endedAt: at('13:00') },
      ],
      '2h',
    ],
    [
      'records without a real start or running backwards are left out',
      [
        { startedAt: null, endedAt: at('11:00') },
        { startedAt: at('12:00'), endedAt: at('11:00') },
        { startedAt: 'not a date', endedAt: at('11:00') },
        { startedAt: at('10:00'), endedAt: at('10:45') },
      ],
      '45min',
    ],
    ['no ended surgery', [], ''],
    ['under a minute', [{ startedAt: at('10:00'), endedAt: '2024-03-05T10:00:30.000Z' }], ''],
  ])('%s', (_case, surgeries, text) => {
    expect(averageSurgeryTime(surgeries)).toBe(text);
  });
});
