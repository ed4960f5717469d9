import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { countQuery } from './countRecords';
import { dayTimePoints, localIsoSeconds } from './timePoints';

const zone = process.env.TZ;
afterAll(() => {
  process.env.TZ = zone;
});

describe.each([
  ['America/Sao_Paulo', '2024-03-05T14:07:09-03:00', '2024-03-05T00:00:00-03:00', '2024-03-05T23:59:59-03:00'],
  ['UTC', '2024-03-05T17:07:09Z', '2024-03-05T00:00:00Z', '2024-03-05T23:59:59Z'],
  ['Asia/Kolkata', '2024-03-05T22:37:09+05:30', '2024-03-05T00:00:00+05:30', '2024-03-05T23:59:59+05:30'],
])('time points in %s', (tz, now, start, end) => {
  beforeAll(() => {
    process.env.TZ = tz;
  });

  it('sends local date-times with whole seconds and the offset', () => {
    const instant = new Date('2024-03-05T17:07:09.876Z');
    expect(dayTimePoints(instant)).toEqual({ now, startOfToday: start, endOfToday: end });
    expect(new Date(localIsoSeconds(instant)).getTime()).toBe(Date.parse('2024-03-05T17:07:09Z'));
  });

  it('keeps the offset sign through the query encoding', () => {
    const query = countQuery([['filters[startDate][$gte]', start]]);
    expect(new URLSearchParams(query).get('filters[startDate][$gte]')).toBe(start);
    expect(query).not.toMatch(/[[\]$:+]/);
  });
});
