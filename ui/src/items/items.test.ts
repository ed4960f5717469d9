import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '@/lib/invoke';
import { clearItemsDatabase, itemsDatabase, readPendingItem, writePendingItem } from './ItemsDatabase';
import { itemCreateBody } from './createItem';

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
