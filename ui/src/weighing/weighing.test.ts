import { describe, expect, it } from 'vitest';
import { checkRemoval, isLightObject, median, withinTolerance } from './weighing';

describe('median', () => {
  it.each([
    [[3, 1, 2, 5], 3],
    [[4.2], 4.2],
    [[2.5, 2.1, 2.3], 2.3],
    [[], undefined],
  ])('of %j is %s', (values, expected) => {
    expect(median(values)).toBe(expected);
  });

  it('leaves the readings sorted ascending', () => {
    const readings = [5.1, 4.9, 5.0];
    median(readings);
    expect(readings).toEqual([4.9, 5.0, 5.1]);
  });
});

describe('withinTolerance', () => {
  it.each([
    [5.0, 5.2, true],
    [5.0, 4.8, true],
    [0, 0.2, true],
    [0, -0.2, true],
    [2.0, 1.85, true],
    [5.0, 5.21, false],
    [5.0, 4.79, false],
    [0, 0.21, false],
  ])('reference %s, value %s: %s', (reference, value, expected) => {
    expect(withinTolerance(reference, value, 0.2)).toBe(expected);
  });

  it('takes 0.2 when no tolerance is given', () => {
    expect(withinTolerance(1.1, 1.3)).toBe(true);
    expect(withinTolerance(1.1, 1.31)).toBe(false);
  });
});

describe('checkRemoval', () => {
  it.each([
    // first reading 2.0
    [2.0, 1.85, 'still-on'],
    [2.0, 0.1, 'accepted'],
    [2.0, -2.1, 'accepted'],
    [2.0, 0.5, 'divergent'],
    [2.0, 1.79, 'divergent'],
    // a light object: removed once the reading is at most half of the first
    [0.2, 0.15, 'still-on'],
    [0.2, 0.1, 'accepted'],
    [0.12, 0, 'accepted'],
    [0.12, -0.05, 'accepted'],
    [0.12, -0.6, 'divergent'],
    // just above the light limit the tolerance decides again
    [0.21, 0.01, 'still-on'],
    [0.21, 0, 'accepted'],
  ])('first %s, then %s: %s', (first, reading, expected) => {
    expect(checkRemoval(first, reading)).toBe(expected);
  });

  it.each([
    [0.2, true],
    [0.05, true],
    [0.21, false],
  ])('%s is light: %s', (first, light) => {
    expect(isLightObject(first)).toBe(light);
  });
});
