import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '@/lib/invoke';
import { discardRegistration } from './discardRegistration';
import { KIT_KEY, KitsDatabase } from '@/kitSteps/KitsDatabase';

vi.mock('@/lib/invoke', () => ({ invoke: vi.fn() }));
const invokeMock = vi.mocked(invoke);

type Input = { entity: string; id?: string; params?: string; log?: { code: string } };
const ITEM = {
  name: 'Pinça',
  shortName: '',
  supplier: '',
  description: '',
  isPackage: false,
  isImplantable: false,
  weight: 1,
  weightMeasures: [1],
  photo: '',
  amount: 0,
};

let db: KitsDatabase;
let calls: string[];

// The backend holds `backendKits` (id -> its item ids); a delete of `failDelete` is refused.
function backend(backendKits: Record<number, readonly number[]>, failDelete?: string) {
  invokeMock.mockImplementation(async (command, args) => {
    const input = (args as { input: Input }).input;
    if (command === 'get') {
      const id = Number(new URLSearchParams(input.params).get('filters[id][$eq]'));
      const items = backendKits[id];
      return { data: items ? [{ id, kitItems: items.map((item) => ({ id: item })) }] : [] };
    }
    const call = `${command} ${input.entity}/${input.id}${input.log ? ` +${input.log.code}` : ''}`;
    calls.push(call);
    if (call.startsWith(failDelete ?? '-')) throw 'Failed to fetch data from Strapi: 500';
    return { data: { id: Number(input.id) } };
  });
}

beforeEach(async () => {
  invokeMock.mockReset();
  calls = [];
  db = new KitsDatabase();
  await db.clearDatabase();
});

async function store(createdKitId?: number) {
  await db.kits.put({ id: KIT_KEY, name: 'Kit Vascular', barcode: '76656c6d-0101', createdKitId });
  await db.kitItems.add({ ...ITEM, createdId: 11 });
}

describe('discarding the kept kit registration', () => {
  it.each([
    ['never created in the backend', undefined, {}, []],
    ['created with two items', 7, { 7: [11, 12] }, ['delete kit-items/11', 'delete kit-items/12', 'delete kits/7 +deleted']],
    ['created, since deleted elsewhere', 7, {}, []],
  ] as const)('a registration %s leaves nothing behind', async (_case, createdKitId, backendKits, expected) => {
    await store(createdKitId);
    backend(backendKits);
    await discardRegistration(db);
    expect(calls).toEqual(expected);
    expect(await db.kits.count()).toBe(0);
    expect(await db.kitItems.count()).toBe(0);
  });

  it('keeps the registration and the kit when one of its items cannot be deleted', async () => {
    await store(7);
    backend({ 7: [11, 12] }, 'delete kit-items/12');
    await expect(discardRegistration(db)).rejects.toBeDefined();
    expect(calls).toEqual(['delete kit-items/11', 'delete kit-items/12']);
    expect((await db.kits.get(KIT_KEY))?.createdKitId).toBe(7);
    expect(await db.kitItems.count()).toBe(1);
  });
});
