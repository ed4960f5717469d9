// Every weighing comparison of registration uses this tolerance, in the scale's unit.
export const WEIGHING_TOLERANCE = 0.2;

// Sorts the list itself, so owners that store the readings after taking the median store them ascending.
// For an even count it gives the upper of the two middle values.
export function median(values: number[]): number | undefined {
  values.sort((a, b) => a - b);
  return values.length === 0 ? undefined : values[Math.floor(values.length / 2)];
}

// Whole hundredths, rounded away from zero at the half, so both signs round alike.
function hundredths(value: number): number {
  return Math.sign(value) * Math.round(Math.abs(value) * 100);
}

// Compared on values rounded to two places: 5.2 against 5.0 is exactly 0.2 apart and passes,
// where the raw floating-point difference would be a hair above it.
export function withinTolerance(reference: number, value: number, tolerance: number = WEIGHING_TOLERANCE): boolean {
  return Math.abs(hundredths(value) - hundredths(reference)) <= hundredths(tolerance);
}

// An object this light cannot be told from an empty scale by the tolerance alone.
export function isLightObject(firstReading: number, tolerance: number = WEIGHING_TOLERANCE): boolean {
  return hundredths(firstReading) <= hundredths(tolerance);
}

export type RemovalCheck = 'still-on' | 'accepted' | 'divergent';

// What a reading taken while waiting for the object to leave the scale means. A light object
// counts as removed once the reading falls to at most half of its first reading.
export function checkRemoval(firstReading: number, reading: number, tolerance: number = WEIGHING_TOLERANCE): RemovalCheck {
  const stillOn = isLightObject(firstReading, tolerance) ? reading > firstReading / 2 : withinTolerance(firstReading, reading, tolerance);
  if (stillOn) return 'still-on';
  const removed = withinTolerance(firstReading, -reading, tolerance) || withinTolerance(0, reading, tolerance);
  return removed ? 'accepted' : 'divergent';
}
