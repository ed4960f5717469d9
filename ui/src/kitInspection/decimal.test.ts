import { describe, expect, it } from 'vitest';
import { addDecimal, round2, subtractDecimal } from './decimal';

describe('round2', () => {
  it.each([
    [4.495, 4.5],
    [1.005, 1.01],
    [2.675, 2.68],
    [-4.495, -4.5],
    [4.494, 4.49],
    [0.125, 0.13],
    [5, 5],
    [0, 0],
    [-0.001, 0],
    [1e-7, 0],
    [123456.785, 123456.79],
  ])('round2(%s) is %s', (value, expected) => {
    expect(round2(value)).toBe(expected);
  });
});

describe('decimal sums', () => {
  it.each([
    [5, 3.995, 1.005],
    [4.2, 3.705, 0.495],
    [5, 0.5, 4.5],
    [0.3, 0.1, 0.2],
    [1.15, 1, 0.15],
    [2, 2.5, -0.5],
  ])('%s - %s is %s', (a, b, expected) => {
    expect(subtractDecimal(a, b)).toBe(expected);
  });

  it.each([
    [0.1, 0.2, 0.3],
    [4.2, 0.5, 4.7],
    [5.5, -1, 4.5],
  ])('%s + %s is %s', (a, b, expected) => {
    expect(addDecimal(a, b)).toBe(expected);
  });

  it('rounds a difference the way it reads: 5 - 3.995 to 1.01', () => {
    expect(round2(subtractDecimal(5, 3.995))).toBe(1.01);
  });
});
