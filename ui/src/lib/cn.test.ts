import { describe, expect, it } from 'vitest';
import { cn } from './cn';

describe('cn', () => {
  it.each([
    [['px-2', false, ['py-1', { 'px-4': true, hidden: false }]], 'py-1 px-4'],
    [['px-2', 'px-4'], 'px-4'],
    [['bg-teal-500', 'bg-red-600'], 'bg-red-600'],
    [['h-10', 'w-10', 'h-8'], 'w-10 h-8'],
    [[null, undefined, '', 'text-sm'], 'text-sm'],
  ])('%j -> %s', (inputs, expected) => {
    expect(cn(...(inputs as Parameters<typeof cn>))).toBe(expected);
  });
});
