import { editKey, surgeriesDb, type PendingKey, type PendingReservation } from '@/surgeries/SurgeriesDatabase';

// The reservation the wizard works on: a change under its own key, a new one the latest draft.
export function readPending(surgeryId?: string): Promise<PendingReservation | undefined> {
  if (surgeryId !== undefined) return surgeriesDb.surgeries.get(editKey(surgeryId));
  return surgeriesDb.surgeries.where('new').equals(1).last();
}

// Starts a change from the backend's current record, whatever an earlier visit left behind.
export async function storeChange(surgeryId: string, pending: Omit<PendingReservation, 'id' | 'new'>): Promise<void> {
  const key = editKey(surgeryId);
  await surgeriesDb.transaction('rw', surgeriesDb.surgeries, async () => {
    await surgeriesDb.surgeries.delete(key);
    await surgeriesDb.surgeries.add({ ...pending, id: key, new: 0 });
  });
}

export async function updatePending(
  surgeryId: string | undefined,
  current: PendingReservation | undefined,
  values: Partial<PendingReservation>,
): Promise<void> {
  if (surgeryId !== undefined) {
    const key = editKey(surgeryId);
    const count = await surgeriesDb.surgeries.update(key, values);
    if (count === 0) await surgeriesDb.surgeries.put({ ...values, id: key, new: 0 });
    return;
  }
  if (current?.id !== undefined) {
    await surgeriesDb.surgeries.update(current.id, values);
    return;
  }
  // One draft per new reservation: a draft stored meanwhile (a second tap, another tab) is the one updated.
  await surgeriesDb.transaction('rw', surgeriesDb.surgeries, async () => {
    const draft = await surgeriesDb.surgeries.where('new').equals(1).last();
    if (draft?.id !== undefined) await surgeriesDb.surgeries.update(draft.id, values);
    else await surgeriesDb.surgeries.add({ ...values, new: 1 });
  });
}

// "Iniciar novo" forgets the drafts of new reservations only; changes in progress stay.
export async function dropNewDrafts(): Promise<void> {
  await surgeriesDb.surgeries.where('new').equals(1).delete();
}

export async function dropPending(key: PendingKey | undefined): Promise<void> {
  if (key !== undefined) await surgeriesDb.surgeries.delete(key);
}
