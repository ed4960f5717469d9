import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, it } from 'vitest';
import { editKey, surgeriesDb } from '@/surgeries/SurgeriesDatabase';
import { dropNewDrafts, dropPending, readPending, storeChange, updatePending } from './pendingReservations';

beforeEach(async () => {
  await Promise.all(surgeriesDb.tables.map((table) => table.clear()));
});

describe('SurgeriesDatabase', () => {
  it('clearDatabase empties the reservations and keeps the day records', async () => {
    await surgeriesDb.surgeries.add({ new: 1, name: 'Rascunho' });
    await surgeriesDb.surgeries_release.add({ id: 4, kits_release_date: new Date() });
    await surgeriesDb.surgeries_checked.add({ id: 4, checked_date: new Date() });
    await surgeriesDb.clearDatabase();
    expect(await surgeriesDb.surgeries.count()).toBe(0);
    expect(await surgeriesDb.surgeries_release.count()).toBe(1);
    expect(await surgeriesDb.surgeries_checked.count()).toBe(1);
  });
});

describe('pending reservations', () => {
  it('keeps a new draft apart from the change of the surgery whose id equals the draft key', async () => {
    await updatePending(undefined, undefined, { name: 'Nova' });
    const draft = await readPending();
    expect(draft).toMatchObject({ new: 1, name: 'Nova' });
    const sameNumber = String(draft!.id);

    await storeChange(sameNumber, { name: 'Existente', kits: [3] });
    expect(await readPending(sameNumber)).toMatchObject({ new: 0, name: 'Existente' });
    expect(await readPending()).toEqual({ id: draft!.id, new: 1, name: 'Nova' });

    // Saving the change removes only that record.
    await dropPending(editKey(sameNumber));
    expect(await readPending()).toEqual({ id: draft!.id, new: 1, name: 'Nova' });
  });

  it('"Iniciar novo" drops the drafts but not a change in progress', async () => {
    await storeChange('9', { name: 'Existente' });
    await updatePending(undefined, undefined, { name: 'Nova' });
    await dropNewDrafts();
    expect(await readPending()).toBeUndefined();
    expect(await readPending('9')).toMatchObject({ name: 'Existente' });
  });

  it('updates the latest draft instead of adding another, and a fresh change replaces an old one', async () => {
    await updatePending(undefined, undefined, { name: 'A' });
    await updatePending(undefined, await readPending(), { kits: [1, 2] });
    expect(await surgeriesDb.surgeries.count()).toBe(1);
    expect(await readPending()).toMatchObject({ name: 'A', kits: [1, 2] });

    await storeChange('5', { name: 'Antiga', kits: [1] });
    await updatePending('5', undefined, { kits: [2] });
    await storeChange('5', { name: 'Atual' });
    expect(await readPending('5')).toEqual({ id: editKey('5'), new: 0, name: 'Atual' });
  });

  it('keeps one draft when the first step is submitted twice at once', async () => {
    // Both taps saw no draft yet.
    await Promise.all([updatePending(undefined, undefined, { name: 'Dupla' }), updatePending(undefined, undefined, { name: 'Dupla' })]);
    expect(await surgeriesDb.surgeries.where('new').equals(1).count()).toBe(1);
  });
});
