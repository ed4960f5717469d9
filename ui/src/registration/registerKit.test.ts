import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '@/lib/invoke';
import { KitsDatabase, type StoredKitItem } from '@/kitSteps/KitsDatabase';
import { NotReady, registerKit } from './registerKit';

vi.mock('@/lib/invoke', () => ({ invoke: vi.fn() }));
const invokeMock = vi.mocked(invoke);

type Input = { entity: string; id?: string; params?: string; body?: Record<string, unknown>; log?: { code: string; data?: unknown } };
type Row = Record<string, unknown> & { id: number };

// A small content service: it stores what is saved and answers the lookups the registration makes.
// `failSave` refuses a save (given its body); `loseAnswers` stores the record but fails the call.
function fakeService() {
  const tables: Record<string, Row[]> = { kits: [], 'kit-items': [] };
  let failSave: (entity: string, body: Record<string, unknown>) => boolean = () => false;
  const loseAnswers: Record<string, number> = {};
  const calls: { command: string; input: Input }[] = [];
  invokeMock.mockImplementation(async (command, args) => {
    const input = (args as { input: Input }).input;
    calls.push({ command, input });
    const rows = tables[input.entity] ?? [];
    if (command === 'get') {
      const query = new URLSearchParams(input.params);
      const matches = rows.filter(
        (row) =>
          (!query.has('filters[barcode][$eq]') || row.barcode === query.get('filters[barcode][$eq]')) &&
          (!query.has('filters[id][$eq]') || row.id === Number(query.get('filters[id][$eq]'))) &&
          (!query.has('filters[kit][id][$eq]') || row.kit === Number(query.get('filters[kit][id][$eq]'))),
      );
      const populated =
        input.entity === 'kits' && query.get('populate') === 'kitItems'
          ? matches.map((kit) => ({
              ...kit,
              kitItems: tables['kit-items'].filter((item) => item.kit === kit.id).map((item) => ({ id: item.id })),
            }))
          : matches;
      return { data: populated, meta: { pagination: { page: 1, pageSize: 25, pageCount: 1, total: matches.length } } };
    }
    if (command === 'save' && input.log) return { data: { id: Number(input.id) } };
    if (command === 'delete') {
      const index = rows.findIndex((row) => row.id === Number(input.id));
      if (index < 0) throw 'Failed to fetch data from Strapi: 404 Not Found';
      return { data: rows.splice(index, 1)[0] };
    }
    if (command === 'save') {
      if (failSave(input.entity, input.body!)) throw 'Failed to fetch data from Strapi: 500';
      if (input.id !== undefined) {
        const row = rows.find((candidate) => candidate.id === Number(input.id));
        if (!row) throw 'Failed to fetch data from Strapi: 404 Not Found';
        Object.assign(row, input.body);
        return { data: row };
      }
      const row = { ...input.body, id: rows.length + 1 } as Row;
      rows.push(row);
      if ((loseAnswers[input.entity] ?? 0) > 0) {
        loseAnswers[input.entity]--;
        throw 'error sending request: operation timed out';
      }
      return { data: row };
    }
    throw new Error(`unexpected ${command}`);
  });
  const saves = (entity: string) => calls.filter((c) => c.command === 'save' && !c.input.log && c.input.entity === entity);
  const creates = (entity: string) => saves(entity).filter((c) => c.input.id === undefined);
  const logs = () => calls.filter((c) => c.command === 'save' && c.input.log);
  const refuse = (rule: typeof failSave) => (failSave = rule);
  return { tables, refuse, loseAnswers, calls, saves, creates, logs };
}

const ITEM: StoredKitItem = {
  name: 'Pinça',
  shortName: 'P1',
  supplier: '',
  description: '',
  isPackage: false,
  isImplantable: false,
  weight: 0.4,
  weightMeasures: [0.4],
  photo: 'data:image/png;base64,AAAA',
  amount: 0,
};

let db: KitsDatabase;

beforeEach(async () => {
  invokeMock.mockReset();
  localStorage.setItem('authUser', JSON.stringify({ jwt: 'jwt-1', user: { id: 1, location: { id: 3 } } }));
  db = new KitsDatabase();
  await db.clearDatabase();
  await db.kits.add({
    id: 1,
    name: 'Kit Cardio',
    description: 'Caixa de cardio',
    supplierDescription: 'Fornecedor',
    doctor: 'Dra. Ana',
    medicalSpecialty: '2',
    sterilizationType: '1',
    barcode: '76656c6d-0001',
    photo: 'data:image/png;base64,BBBB',
    initialWeight: 5.0,
    initialWeightMeasures: [5.0],
    finalWeight: 5.2,
    finalWeightMeasures: [5.2],
  });
  await db.kitItems.add({ ...ITEM, name: 'Caixa', isPackage: true, packageType: '1' });
  await db.kitItems.add({ ...ITEM, name: 'Pinça', itemType: '2', barcode: 'pinca-1' });
  await db.kitItems.add({ ...ITEM, name: 'Tesoura', itemType: '3' });
});

describe('registerKit', () => {
  it('creates the kit, then each item in order, with only the collections\' fields, then one "created" entry', async () => {
    const service = fakeService();
    await registerKit(db);
    const [kitSave] = service.saves('kits');
    expect(kitSave.input).toEqual({
      entity: 'kits',
      params: 'populate=medicalSpecialty,sterilizationType,photo',
      body: {
        name: 'Kit Cardio',
        description: 'Caixa de cardio',
        supplierDescription: 'Fornecedor',
        doctor: 'Dra. Ana',
        medicalSpecialty: '2',
        sterilizationType: '1',
        barcode: '76656c6d-0001',
        photo: 'data:image/png;base64,BBBB',
        initialWeight: 5.0,
        initialWeightMeasures: [5.0],
        finalWeight: 5.2,
        finalWeightMeasures: [5.2],
        status: 8,
        location: 1,
        hasWeightDivergence: false,
      },
    });
    const items = service.saves('kit-items').map((c) => c.input.body!);
    expect(items.map((body) => body.name)).toEqual(['Caixa', 'Pinça', 'Tesoura']);
    expect(items[0]).toEqual({
      kit: 1,
      name: 'Caixa',
      shortName: 'P1',
      supplier: '',
      description: '',
      packageType: '1',
      isPackage: true,
      isImplantable: false,
      weight: 0.4,
      weightMeasures: [0.4],
      photo: 'data:image/png;base64,AAAA',
      amount: 0,
    });
    expect(items[1]).toMatchObject({ kit: 1, itemType: '2', barcode: 'pinca-1' });
    for (const body of items) expect(body).not.toHaveProperty('id');
    const [log] = service.logs();
    expect(log.input).toMatchObject({ entity: 'kits', id: '1', log: { code: 'created' } });
    expect((log.input.log!.data as { kitItems: unknown[] }).kitItems).toHaveLength(3);
    expect(service.calls.indexOf(log)).toBe(service.calls.length - 1);
  });

  it('resumes after a failed item without creating the kit or an item twice', async () => {
    const service = fakeService();
    let refused = 0;
    service.refuse((entity, body) => entity === 'kit-items' && body.name === 'Pinça' && ++refused <= 3);
    await expect(registerKit(db)).rejects.toBe('Failed to fetch data from Strapi: 500');
    expect(service.tables.kits).toHaveLength(1);
    expect(service.tables['kit-items']).toHaveLength(1);
    expect(service.logs()).toHaveLength(0);
    expect((await db.kits.get(1))!.createdKitId).toBe(1);
    expect((await db.kitItems.toArray()).map((item) => item.createdId)).toEqual([1, undefined, undefined]);

    await registerKit(db);
    expect(service.tables.kits).toHaveLength(1);
    expect(service.tables['kit-items'].map((row) => row.name)).toEqual(['Caixa', 'Pinça', 'Tesoura']);
    expect(service.creates('kits')).toHaveLength(1);
    expect(service.creates('kit-items').map((c) => c.input.body!.name)).toEqual(['Caixa', 'Pinça', 'Pinça', 'Pinça', 'Pinça', 'Tesoura']);
    expect(service.logs()).toHaveLength(1);
  });

  it('brings a resumed kit up to date and removes the items the registration no longer holds', async () => {
    const service = fakeService();
    service.refuse((entity, body) => entity === 'kit-items' && body.name === 'Tesoura');
    await expect(registerKit(db)).rejects.toBe('Failed to fetch data from Strapi: 500');
    expect(service.tables['kit-items'].map((row) => row.name)).toEqual(['Caixa', 'Pinça']);
    service.refuse(() => false);

    // Taken again on the resumed visit: new data, photo and weighings; the box was dropped and renamed items stay.
    await db.kits.update(1, { name: 'Kit Cardio II', photo: 'data:image/png;base64,CCCC', initialWeight: 6, finalWeight: 6.1 });
    await db.kitItems.where('name').equals('Caixa').delete();
    await db.kitItems.where('name').equals('Pinça').modify({ name: 'Pinça Kelly' });
    await registerKit(db);

    expect(service.tables.kits).toEqual([
      expect.objectContaining({ id: 1, name: 'Kit Cardio II', photo: 'data:image/png;base64,CCCC', initialWeight: 6, finalWeight: 6.1 }),
    ]);
    expect(service.tables['kit-items'].map((row) => [row.id, row.name])).toEqual([
      [2, 'Pinça Kelly'],
      [3, 'Tesoura'],
    ]);
    expect(service.calls.filter((c) => c.command === 'delete').map((c) => c.input.id)).toEqual(['1']);
    const [log] = service.logs();
    expect((log.input.log!.data as { kitItems: { id: number }[] }).kitItems.map((item) => item.id)).toEqual([2, 3]);
  });

  it('reuses a kit whose create answer was lost instead of creating a second one', async () => {
    const service = fakeService();
    service.loseAnswers.kits = 1;
    service.loseAnswers['kit-items'] = 1; // the item "Caixa" has no code: it is sent again
    await registerKit(db);
    expect(service.tables.kits).toHaveLength(1);
    expect(service.saves('kits')).toHaveLength(1);
    expect(service.logs()[0].input.id).toBe('1');
  });

  it('finds an item with a code whose create answer was lost', async () => {
    const service = fakeService();
    await db.kitItems.where('name').anyOf('Caixa', 'Tesoura').delete();
    service.loseAnswers['kit-items'] = 1;
    await registerKit(db);
    expect(service.tables['kit-items']).toHaveLength(1);
  });

  it('stops without a further attempt when a reply holds no record', async () => {
    const service = fakeService();
    const answer = invokeMock.getMockImplementation()!;
    invokeMock.mockImplementation(async (command, args) => {
      const input = (args as { input: Input }).input;
      if (command === 'save' && input.entity === 'kits') return {};
      return answer(command, args);
    });
    await expect(registerKit(db)).rejects.toThrow(/no record/);
    expect(invokeMock.mock.calls.filter(([command]) => command === 'save')).toHaveLength(1);
    expect(service.saves('kit-items')).toHaveLength(0);
  });

  it('does nothing before both weighings', async () => {
    fakeService();
    await db.kits.update(1, { finalWeight: undefined });
    await expect(registerKit(db)).rejects.toBeInstanceOf(NotReady);
    expect(invokeMock).not.toHaveBeenCalled();
  });
});

describe('KitsDatabase.clearDatabase', () => {
  it('empties both tables and starts their keys at 1 again', async () => {
    await db.clearDatabase();
    expect(await db.kits.count()).toBe(0);
    expect(await db.kitItems.count()).toBe(0);
    expect(await db.kitItems.add({ ...ITEM })).toBe(1);
  });
});
