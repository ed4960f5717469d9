import { describe, expect, it } from 'vitest';
import { typeAvatarUrl } from './typeAvatarUrl';

describe('typeAvatarUrl', () => {
  it.each([
    ['Eletiva', '#7c3aed', '7c3aed'],
    ['Urgência & Emergência', '#DC2626', 'DC2626'],
    ['Tipo #2 + extra=1', 'ABCDEF', 'ABCDEF'],
  ])('%s stays one name value', (name, colour, background) => {
    const url = new URL(typeAvatarUrl(name, colour));
    expect(url.pathname).toBe('/api/');
    expect(url.hash).toBe('');
    expect(Object.fromEntries(url.searchParams)).toEqual({ name, color: 'FFFFFF', background, rounded: 'true', format: 'svg' });
  });
});
