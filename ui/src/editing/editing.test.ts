import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '@/lib/invoke';
import { confirmKitEdit } from './confirmKitEdit';
import { clearEditKitsDatabase, editKitsDatabase, pendingOfKit, type KitItemEdit, type NewKitItem } from './EditKitsDatabase';
import { applyItemEdit, editState, type ShownKitItem } from './editRules';
import { readDeletedItems, readFinalWeighting, storeDeletedItems, storeFinalWeighting } from './editStorage';
import { kitItemCreateBody, kitItemEditBody } from './kitItemBodies';

vi.mock('@/lib/invoke', () => ({ invoke: vi.fn() }));

const edit = (id: number, changes: Partial<KitItemEdit> = {}): KitItemEdit => ({ id, kitId: 7, new: 0, name: `Item ${id}`, ...changes });
const added = (changes: Partial<NewKitItem> = {}): NewKitItem => ({ kitId: 7, new: 1, name: 'Novo', isPackage: false, ...changes });

beforeEach(async () => {
  await clearEditKitsDatabase();
  vi.mocked(invoke).mockReset();
});

describe('EditKitsDatabase keys', () => {
  it('never lets an edit of existing item 2 overwrite new item 2', async () => {
    await editKitsDatabase.newKitItems.add(added({ name: 'Caixa nova' }));
    await editKitsDatabase.newKitItems.add(added({ name: 'Pinça nova' }));
    await editKitsDatabase.kitItems.put(edit(2, { name: 'Tesoura renomeada' }));
    await editKitsDatabase.kitItems.put(edit(2, { name: 'Tesoura outra vez' }));
    const { edits, added: news } = await pendingOfKit(7);
    expect(news.map((item) => [item.id, item.name])).toEqual([
      [1, 'Caixa nova'],
      [2, 'Pinça nova'],
    ]);
    expect(edits.map((item) => [item.id, item.name])).toEqual([[2, 'Tesoura outra vez']]);
  });
});

describe('kit item bodies', () => {
  it('carry only the collection fields, and clear the type a box or item no longer has', () => {
    expect(kitItemEditBody(edit(4, { barcode: 'X1', isPackage: true, packageType: '2', itemType: '1', shortName: 'T' }))).toEqual({
      kit: '7',
      barcode: 'X1',
      name: 'Item 4',
      shortName: 'T',
      packageType: '2',
      isPackage: true,
      itemType: null,
    });
    expect(kitItemCreateBody({ ...added({ photo: 'data:image/png;base64,AA==', weight: 0.3 }), id: 9 })).toEqual({
      kit: '7',
      name: 'Novo',
      isPackage: false,
      isImplantable: false,
      photo: 'data:image/png;base64,AA==',
      weight: 0.3,
    });
  });
});

describe('shown items and the continue rule', () => {
  const box: ShownKitItem = { id: 1, name: 'Caixa', isPackage: true, packageType: { id: 1, label: 'Caixa metálica' } };
  const scissors: ShownKitItem = { id: 2, name: 'Tesoura', isPackage: false, itemType: { id: 2, label: 'Tesoura' } };

  it('draws an edit onto its item only, with a new type as an unnamed record', () => {
    const shown = applyItemEdit([box, scissors], edit(2, { name: 'Tesoura Mayo', itemType: '3', isPackage: false }));
    expect(shown[0]).toBe(box);
    expect(shown[1]).toMatchObject({ name: 'Tesoura Mayo', shortName: '', itemType: { id: 3, label: '' }, isPackage: false });
  });

  it.each([
    ['nothing pending', [box, scissors], [], [], [], false, true],
    ['a new item', [box, scissors], [added()], [], [], true, true],
    ['the only box removed', [scissors], [], [1], [], false, false],
    ['the only box removed and a new one added', [scissors], [added({ isPackage: true })], [1], [], true, true],
    ['an edit turning the last item into a box', [box, { ...scissors, isPackage: true }], [], [], [edit(2)], false, false],
  ])('%s', (_name, kept, news, removed, edits, canContinue, hasBoxAndItem) => {
    const state = editState(kept, news as NewKitItem[], removed as number[], edits as KitItemEdit[]);
    expect(state.canContinue).toBe(canContinue);
    expect(state.hasBoxAndItem).toBe(hasBoxAndItem);
  });
});

describe('confirmKitEdit', () => {
  type Call = { command: string; entity: string; id?: string; body?: Record<string, unknown> };
  const calls: Call[] = [];

  function backend(failOnce: (call: Call) => boolean) {
    const failed = new Set<string>();
    vi.mocked(invoke).mockImplementation(async (command, args) => {
      const input = (args as { input: { entity: string; id?: string; body?: Record<string, unknown> } }).input;
      const call = { command, entity: input.entity, id: input.id, body: input.body };
      calls.push(call);
      const key = JSON.stringify(call);
      if (failOnce(call) && !failed.has(key)) {
        failed.add(key);
        throw 'Failed to create: 500';
      }
      if (command === 'delete' && input.id === '5' && failed.has('gone')) throw 'Failed to fetch data from Strapi: 404 Not Found';
      if (command === 'delete' && input.id === '5') failed.add('gone');
      if (command === 'get') return { data: { id: 7, kitItems: [{ id: 1 }, { id: 30 }] } };
      return { data: { id: 1 } };
    });
  }

  beforeEach(() => {
    calls.length = 0;
    storeFinalWeighting({ kitId: 7, finalWeight: 4.4, finalWeightMeasures: [4.4, 4.4] });
  });

  it('refuses a weighing taken for another kit', async () => {
    storeFinalWeighting({ kitId: 8, finalWeight: 9, finalWeightMeasures: [9] });
    expect(readFinalWeighting(7)).toBeUndefined();
    expect(await confirmKitEdit(7)).toMatchObject({ ok: false });
    expect(calls).toEqual([]);
  });

  it('finishes on a second press after a failure half way, without creating twice', async () => {
    await editKitsDatabase.newKitItems.add(added({ name: 'Pinça nova' }));
    await editKitsDatabase.newKitItems.add(added({ name: 'Caixa nova', isPackage: true }));
    await editKitsDatabase.kitItems.put(edit(3, { name: 'Afastador' }));
    storeDeletedItems(7, [5]);
    backend((call) => call.body?.name === 'Caixa nova');

    const first = await confirmKitEdit(7);
    expect(first).toEqual({ ok: false, failed: 'Caixa nova' });
    const left = await pendingOfKit(7);
    expect(left.added.map((item) => item.name)).toEqual(['Caixa nova']);
    expect(left.edits).toEqual([]);
    expect(readDeletedItems(7)).toEqual([]);

    calls.length = 0;
    expect(await confirmKitEdit(7)).toEqual({ ok: true });
    const creates = calls.filter((call) => call.command === 'save' && call.entity === 'kit-items' && !call.id);
    expect(creates.map((call) => call.body?.name)).toEqual(['Caixa nova']);
    // Weight, the one create left, the read of the kit's items, then their "modified" entry.
    expect(calls.map((call) => `${call.command} ${call.entity}`)).toEqual(['save kits', 'save kit-items', 'get kits', 'save kits']);
    expect(calls[3].body).toBeUndefined();
    expect(await pendingOfKit(7)).toEqual({ edits: [], added: [] });
    expect(localStorage.getItem('edit-kit-final-weighting')).toBeNull();
  });

  it('sends no update for an item it deletes, so a failed first try cannot leave it stuck', async () => {
    await editKitsDatabase.kitItems.put(edit(5, { name: 'Pinça renomeada' }));
    await editKitsDatabase.kitItems.put(edit(3, { name: 'Afastador' }));
    storeDeletedItems(7, [5]);
    backend((call) => call.command === 'save' && call.entity === 'kit-items');

    expect(await confirmKitEdit(7)).toEqual({ ok: false, failed: 'Afastador' });
    expect(await confirmKitEdit(7)).toEqual({ ok: true });
    expect(calls.filter((call) => call.entity === 'kit-items' && call.id === '5').map((call) => call.command)).toEqual(['delete']);
    const entries = calls.filter((call) => call.command === 'save' && call.entity === 'kits' && call.body === undefined);
    expect(entries).toHaveLength(1);
    expect(await pendingOfKit(7)).toEqual({ edits: [], added: [] });
  });

  it('keeps removals with their kit: those of kit 7 never apply to kit 8', async () => {
    storeDeletedItems(7, [5]);
    expect(readDeletedItems(7)).toEqual([5]);
    expect(readDeletedItems(8)).toEqual([]);
    storeFinalWeighting({ kitId: 8, finalWeight: 2, finalWeightMeasures: [2] });
    backend(() => false);
    expect(await confirmKitEdit(8)).toEqual({ ok: true });
    expect(calls.filter((call) => call.command === 'delete')).toEqual([]);
    // A bare list, as stored before removals carried their kit, belongs to none.
    localStorage.setItem('edit-deleted-items', '[5]');
    expect(readDeletedItems(7)).toEqual([]);
  });

  it('counts a delete answered 404 as done', async () => {
    storeDeletedItems(7, [5]);
    backend(() => false);
    await invoke('delete', { input: { entity: 'kit-items', id: '5' } });
    expect(await confirmKitEdit(7)).toEqual({ ok: true });
  });
});
