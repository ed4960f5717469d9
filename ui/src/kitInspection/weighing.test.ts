import { describe, expect, it } from 'vitest';
import { cardsAfterDivergence, hasFinalWeight, judgeWeighing, suspectItems } from './weighing';

describe('judgeWeighing', () => {
  it.each([
    // final weight, tolerance, reading, divergent
    [5, 0.5, 4.5, true],
    [5, 0.5, 5.5, true],
    [5, 0.5, 4.51, false],
    [5, 0.5, 5.49, false],
    [5, 0.5, 5, false],
    [5, 1, 4.2, false],
    [5, 1, 4, true],
    // bounds that binary arithmetic gets wrong: 4.2 - 0.5 and 4.2 + 0.5
    [4.2, 0.5, 3.7, true],
    [4.2, 0.5, 4.7, true],
    [4.2, 0.5, 3.71, false],
    [4.2, 0.5, 4.69, false],
    [1.15, 1, 0.15, true],
    [1.15, 1, 2.15, true],
  ])('final %s, tolerance %s, reading %s: divergent %s', (finalWeight, tolerance, weight, divergent) => {
    expect(judgeWeighing(finalWeight, weight, tolerance).divergent).toBe(divergent);
  });

  it('gives the difference rounded as the digits read', () => {
    expect(judgeWeighing(5, 3.995, 0.5).difference).toBe(1.01);
    expect(judgeWeighing(4.2, 3.705, 0.5).difference).toBe(0.5);
    expect(judgeWeighing(5, 5.8, 0.5)).toEqual({ divergent: true, lower: 4.5, upper: 5.5, difference: 0.8 });
  });
});

const item = (id: number, weight?: number | null) => ({ id, name: `Item ${id}`, weight });

describe('suspects', () => {
  const items = [item(1, 1.3), item(2, 0.29), item(3, 0.3), item(4, 1.31), item(5, 0.8)];

  it('takes the items from difference - T to difference + T, both ends included, lightest first', () => {
    expect(suspectItems(items, 0.8, 0.5).map((i) => i.id)).toEqual([3, 5, 1]);
  });

  it('shows every item, lightest first, when none fits', () => {
    const heavy = [item(1, 3), item(2), item(3, 2)];
    expect(cardsAfterDivergence(heavy, 0.8, 0.5).map((i) => i.id)).toEqual([2, 3, 1]);
  });

  it('counts an item without weight as 0, so it is a suspect of a small difference', () => {
    expect(suspectItems([item(1, null), item(2, 2)], 0.2, 0.5).map((i) => i.id)).toEqual([1]);
  });
});

describe('hasFinalWeight', () => {
  it.each([
    [{ finalWeight: 4.2 }, true],
    [{ finalWeight: 0 }, true],
    [{ finalWeight: null }, false],
    [{ finalWeight: '4.2' }, false],
    [{ finalWeight: Number.NaN }, false],
    [{}, false],
    [undefined, false],
  ])('%o: %s', (kit, expected) => {
    expect(hasFinalWeight(kit)).toBe(expected);
  });
});
