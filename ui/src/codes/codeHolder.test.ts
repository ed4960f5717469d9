import { beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '@/lib/invoke';
import { codeHolder, sameCode, type CodeHolder, type OwnRecords } from './codeHolder';

vi.mock('@/lib/invoke', () => ({ invoke: vi.fn() }));

type Input = { entity: CodeHolder; params: string };

// A backend that holds the given record ids per collection, all carrying the code, and honours `$notIn` on ids.
function backendHolding(records: Partial<Record<CodeHolder, number[]>>) {
  vi.mocked(invoke).mockImplementation(async (_command, args) => {
    const { entity, params } = (args as { input: Input }).input;
    const query = new URLSearchParams(params);
    const excluded = [...query.entries()].filter(([key]) => key.startsWith('filters[id][$notIn]')).map(([, id]) => Number(id));
    return { data: (records[entity] ?? []).filter((id) => !excluded.includes(id)).map((id) => ({ id })) };
  });
}

const inputs = () => vi.mocked(invoke).mock.calls.map(([, args]) => (args as { input: Input }).input);

beforeEach(() => {
  vi.mocked(invoke).mockReset();
});

describe('codeHolder', () => {
  it.each<[string, Partial<Record<CodeHolder, number[]>>, OwnRecords, CodeHolder | undefined]>([
    ['nobody', {}, {}, undefined],
    ['a kit', { kits: [3] }, {}, 'kits'],
    ['a kit item', { 'kit-items': [4] }, {}, 'kit-items'],
    ['a loose item', { items: [5] }, {}, 'items'],
    ['a kit before a kit item', { kits: [3], 'kit-items': [4] }, {}, 'kits'],
    ["only the resumed registration's own kit", { kits: [3] }, { kits: [3] }, undefined],
    ['the own kit and another kit', { kits: [3, 9] }, { kits: [3] }, 'kits'],
    ['the item being changed', { 'kit-items': [4] }, { 'kit-items': [4, undefined] }, undefined],
    ['a kit item while the own kit is left out', { kits: [3], 'kit-items': [4] }, { kits: [3] }, 'kit-items'],
  ])('with %s it names %s', async (_name, records, own, holder) => {
    backendHolding(records);
    await expect(codeHolder('76656c6d-ab&x=1', own)).resolves.toBe(holder);
    expect(
      inputs()
        .map((input) => input.entity)
        .sort(),
    ).toEqual(['items', 'kit-items', 'kits']);
    // Letter case is left to the service, and the code cannot add a filter of its own.
    for (const input of inputs()) expect(new URLSearchParams(input.params).get('filters[barcode][$eqi]')).toBe('76656c6d-ab&x=1');
  });

  it('rejects when one of the reads fails', async () => {
    vi.mocked(invoke).mockImplementation(async (_command, args) => {
      if ((args as { input: Input }).input.entity === 'items') throw 'Failed to fetch data from Strapi: 500';
      return { data: [] };
    });
    await expect(codeHolder('x')).rejects.toBeTruthy();
  });
});

describe('sameCode', () => {
  it.each([
    ['Pinca-1', 'pinca-1', true],
    ['pinca-1', 'pinca-2', false],
    ['', '', false],
    [undefined, 'a', false],
  ])('%s and %s: %s', (a, b, same) => {
    expect(sameCode(a, b)).toBe(same);
  });
});
