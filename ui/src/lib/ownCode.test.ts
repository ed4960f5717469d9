import { describe, expect, it } from 'vitest';
import { isOwnCode, shownCode, shownItemCode } from './ownCode';

describe('own codes', () => {
  it.each([
    ['76656c6d-A1B2', 'A1B2'],
    ['76656c6dA1B2', 'A1B2'],
    // Everything after the first hyphen, later hyphens included.
    ['76656c6d-AB-CD', 'AB-CD'],
    ['76656c6d-0001-x', '0001-x'],
    ['76656c6d--AB', '-AB'],
    // An empty part falls back to what follows the prefix.
    ['76656c6d-', '-'],
    // Not one of ours: the part after the hyphen, or the code as it stands.
    ['ABC-123', '123'],
    ['ABC123', 'ABC123'],
  ])('kit code %s is shown as %s', (code, shown) => {
    expect(shownCode(code)).toBe(shown);
  });

  it.each([
    ['76656c6d-A1B2', 'A1B2'],
    ['76656c6dA1B2', 'A1B2'],
    // Items show only the piece between the first and the second hyphen.
    ['76656c6d-A1-B2', 'A1'],
    ['76656c6d-0001-x-y', '0001'],
    ['76656c6d--AB', ''],
    ['76656c6d-', ''],
    ['ABC-123-4', '123'],
    ['ABC123', 'ABC123'],
  ])('item code %s is shown as %s', (code, shown) => {
    expect(shownItemCode(code)).toBe(shown);
  });

  it.each([
    ['76656c6d-A1B2', true],
    ['76656C6D-A1B2', false],
    ['x76656c6d', false],
    ['', false],
    [null, false],
  ])('%s is one of ours: %s', (code, ours) => {
    expect(isOwnCode(code)).toBe(ours);
  });
});
