import { describe, expect, it } from 'vitest';
import { formatDuration } from './formatDuration';

const MIN = 60_000;
const HOUR = 60 * MIN;
const DAY = 24 * HOUR;

describe('formatDuration', () => {
  it.each([
    [90 * MIN, '1h 30min'],
    [2 * HOUR, '2h'],
    [DAY + 5 * MIN, '1d 5min'],
    [MIN, '1min'],
    [59 * MIN + 59_999, '59min'],
    [3 * DAY + 4 * HOUR, '3d 4h'],
    [40 * DAY, '1m 9d'],
    [400 * DAY, '1a 1m 4d'],
  ])('%d ms reads %s', (ms, text) => {
    expect(formatDuration(ms)).toBe(text);
  });

  it.each([
    ['under a minute', 59_999],
    ['zero', 0],
    ['negative', -5 * MIN],
    ['NaN', Number.NaN],
    ['infinite', Number.POSITIVE_INFINITY],
    ['beyond the date range', 1e20],
    ['undefined', undefined],
    ['null', null],
  ])('%s gives empty text', (_case, ms) => {
    expect(formatDuration(ms)).toBe('');
  });
});
