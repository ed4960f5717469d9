import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '@/lib/invoke';
import { clearItemsDatabase, itemsDatabase, readPendingItem, writePendingItem } from './ItemsDatabase';
import { itemCreateBody } from './createItem';
import { codeInUse } from './findCodeOwner';

vi.mock('@/lib/invoke', () => ({ invoke: vi.fn() }));

beforeEach(async () => {
  await clearItemsDatabase();
  vi.mocked(invoke).mockReset();
});

describe('ItemsDatabase', () => {
  it('keeps one pending item under key 1, also after a fresh start', async () => {
    await writePendingItem({ name: 'Pinça' });
    await writePendingItem({ photo: 'data:image/png;base64,AA==' });
    expect(await itemsDatabase.items.toArray()).toEqual([{ id: 1, name: 'Pinça', photo: 'data:image/png;base64,AA==' }]);
    await clearItemsDatabase();
    expect(await readPendingItem()).toBeUndefined();
    await writePendingItem({ name: 'Tesoura' });
    expect(await itemsDatabase.items.toArray()).toEqual([{ id: 1, name: 'Tesoura' }]);
  });
});

describe('item create body', () => {
  it('leaves the local key out', () => {
    expect(itemCreateBody({ id: 1, name: 'Pinça', weight: 0.35, weightMeasures: [0.35, 0.35] })).toEqual({
      name: 'Pinça',
      weight: 0.35,
      weightMeasures: [0.35, 0.35],
    });
  });
});

describe('codeInUse', () => {
  it.each([
    [[], false],
    [['kits'], true],
    [['kit-items'], true],
    [['items'], true],
  ])('with records in %j says %s, asking every holder case-blind', async (holders, used) => {
    vi.mocked(invoke).mockImplementation(async (_command, args) => {
      const { entity } = (args as { input: { entity: string } }).input;
      return { data: (holders as string[]).includes(entity) ? [{ id: 1 }] : [] };
    });
    await expect(codeInUse('76656c6d-ab&x=1')).resolves.toBe(used);
    const inputs = vi.mocked(invoke).mock.calls.map(([, args]) => (args as { input: { entity: string; params: string } }).input);
    expect(inputs.map((input) => input.entity).sort()).toEqual(['items', 'kit-items', 'kits']);
    for (const input of inputs) expect(new URLSearchParams(input.params).get('filters[barcode][$eqi]')).toBe('76656c6d-ab&x=1');
  });
});
