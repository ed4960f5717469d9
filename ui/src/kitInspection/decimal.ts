// Weights come from the scale and the backend as short decimals (4.495, 3.705). Binary
// arithmetic on them drifts (4.495 * 100 is 449.49999999999994), so sums and rounding
// work on the decimal digits that the number prints as.

function fractionDigits(value: number): number {
  const [mantissa, exponent = '0'] = String(Math.abs(value)).split('e');
  const digits = (mantissa.split('.')[1] ?? '').length - Number(exponent);
  return Math.max(0, digits);
}

// Moves the decimal point by `places` through the printed digits, not by multiplying.
function shift(value: number, places: number): number {
  const [mantissa, exponent = '0'] = String(value).split('e');
  return Number(`${mantissa}e${Number(exponent) + places}`);
}

// a + b as a person adds the two decimals (5 - 3.995 is 1.005, not 1.0049999999999999).
export function addDecimal(a: number, b: number): number {
  const digits = Math.min(Math.max(fractionDigits(a), fractionDigits(b)), 15);
  const sum = Math.round(shift(a, digits)) + Math.round(shift(b, digits));
  return shift(sum, -digits);
}

export function subtractDecimal(a: number, b: number): number {
  return addDecimal(a, -b);
}

// Two decimal places, exact halves away from zero: 4.495 gives 4.5, -4.495 gives -4.5.
export function round2(value: number): number {
  if (!Number.isFinite(value)) return value;
  const rounded = Math.round(shift(Math.abs(value), 2));
  const result = shift(rounded, -2);
  return value < 0 && result !== 0 ? -result : result;
}
