import { addDecimal, round2, subtractDecimal } from './decimal';
import type { InspectedItem } from './types';

export type WeighingJudgement = { divergent: boolean; lower: number; upper: number; difference: number };

// Only weights strictly between the bounds pass: a weight exactly one tolerance away is divergent.
export function judgeWeighing(finalWeight: number, weight: number, tolerance: number): WeighingJudgement {
  const lower = round2(subtractDecimal(finalWeight, tolerance));
  const upper = round2(addDecimal(finalWeight, tolerance));
  const difference = round2(Math.abs(subtractDecimal(finalWeight, weight)));
  return { divergent: weight <= lower || weight >= upper, lower, upper, difference };
}

function weightOf(item: InspectedItem): number {
  return typeof item.weight === 'number' && Number.isFinite(item.weight) ? item.weight : 0;
}

function byWeight(items: InspectedItem[]): InspectedItem[] {
  return [...items].sort((a, b) => weightOf(a) - weightOf(b));
}

// The items whose weight could explain the difference, lightest first.
export function suspectItems(items: InspectedItem[], difference: number, tolerance: number): InspectedItem[] {
  const from = round2(subtractDecimal(difference, tolerance));
  const to = round2(addDecimal(difference, tolerance));
  return byWeight(items.filter((item) => weightOf(item) >= from && weightOf(item) <= to));
}

// After a divergent weighing: the suspects, or every item when none fits.
export function cardsAfterDivergence(items: InspectedItem[], difference: number, tolerance: number): InspectedItem[] {
  const suspects = suspectItems(items, difference, tolerance);
  return suspects.length > 0 ? suspects : byWeight(items);
}

// A reference weight the step can compare with: a finite number.
export function hasFinalWeight(kit: { finalWeight?: unknown } | null | undefined): kit is { finalWeight: number } {
  return typeof kit?.finalWeight === 'number' && Number.isFinite(kit.finalWeight);
}
