import { describe, expect, it } from 'vitest';
import { surgeryTimeFlag } from './surgeryTimeFlag';

const START = '2024-03-05T10:00:00.000Z';
const MIN = 60_000;
const after = (ms: number) => new Date(Date.parse(START) + ms);

describe('surgeryTimeFlag', () => {
  it.each([
    ['before the planned end', 60 * MIN, 30 * MIN, 1],
    ['exactly at the planned end', 60 * MIN, 60 * MIN, 1],
    ['a second past the end', 60 * MIN, 60 * MIN + 1000, 2],
    ['16.7 % over', 60 * MIN, 70 * MIN, 2],
    ['exactly 25 % over', 60 * MIN, 75 * MIN, 2],
    ['past 25 % over', 60 * MIN, 76 * MIN, 3],
    ['milliseconds of now are dropped', 60 * MIN, 75 * MIN + 999, 2],
    ['no planned length, past the start', 0, 1000, 3],
    ['no planned length, at the start', 0, 0, 1],
    ['before the start', 60 * MIN, -10 * MIN, 1],
  ])('%s', (_case, planned, elapsed, flag) => {
    expect(surgeryTimeFlag({ startDate: START }, planned, after(elapsed))).toBe(flag);
  });
});
