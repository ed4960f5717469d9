import { invoke } from '@/lib/invoke';
import { KitLogCode, logKitEvent } from '@/kits';
import { getToken } from '@/session/authStore';
import { discardPendingOfKit, editKitsDatabase, pendingOfKit } from './EditKitsDatabase';
import { clearEditStorage, readDeletedItems, readFinalWeighting, storeDeletedItems } from './editStorage';
import { kitItemCreateBody, kitItemEditBody } from './kitItemBodies';

export type ConfirmResult = { ok: true } | { ok: false; failed: string };

function isNotFound(error: unknown): boolean {
  return typeof error === 'string' && error.startsWith('Failed to fetch data from Strapi: 404');
}

function save(input: Record<string, unknown>) {
  return invoke('save', { input, token: getToken() });
}

// Sends the kit's pending item changes with its new weight. Each record leaves the local store as its
// call succeeds, so a confirmation that failed half way can be pressed again and finishes what is left
// without creating anything twice.
export async function confirmKitEdit(kitId: number): Promise<ConfirmResult> {
  const weighting = readFinalWeighting(kitId);
  if (!weighting) return { ok: false, failed: 'a pesagem final do kit' };

  try {
    await save({
      entity: 'kits',
      id: String(kitId),
      body: {
        initialWeight: weighting.finalWeight,
        initialWeightMeasures: weighting.finalWeightMeasures,
        finalWeight: weighting.finalWeight,
        finalWeightMeasures: weighting.finalWeightMeasures,
      },
    });
  } catch (error) {
    console.error(error);
    return { ok: false, failed: 'o peso do kit' };
  }

  const { edits: allEdits, added } = await pendingOfKit(kitId);
  const failures: string[] = [];
  let deleted = readDeletedItems(kitId);
  // An item that this confirmation deletes gets no update: sent beside its delete, the update would
  // be answered 404 on every retry and hold the confirmation for good.
  const removing = new Set(deleted);
  const moot = allEdits.filter((edit) => removing.has(edit.id)).map((edit) => edit.id);
  if (moot.length > 0) await editKitsDatabase.kitItems.bulkDelete(moot);
  const edits = allEdits.filter((edit) => !removing.has(edit.id));

  const edited = edits.map(async (edit) => {
    try {
      await save({ entity: 'kit-items', id: String(edit.id), body: kitItemEditBody(edit) });
      await editKitsDatabase.kitItems.delete(edit.id);
    } catch (error) {
      console.error(error);
      failures.push(edit.name || `item ${edit.id}`);
    }
  });

  const removals = [...deleted].map(async (id) => {
    try {
      await invoke('delete', { input: { entity: 'kit-items', id: String(id) }, token: getToken() });
    } catch (error) {
      // Already gone: a retry after a lost answer has nothing left to do.
      if (!isNotFound(error)) {
        console.error(error);
        failures.push(`remoção do item ${id}`);
        return;
      }
    }
    deleted = deleted.filter((other) => other !== id);
    storeDeletedItems(kitId, deleted);
  });

  // Photo uploads one after another; the others run beside them.
  const creations = (async () => {
    for (const item of added) {
      try {
        await save({ entity: 'kit-items', body: kitItemCreateBody(item) });
        await editKitsDatabase.newKitItems.delete(item.id!);
      } catch (error) {
        console.error(error);
        failures.push(item.name || 'novo item');
      }
    }
  })();

  await Promise.all([...edited, ...removals, creations]);
  if (failures.length > 0) return { ok: false, failed: failures.join(', ') };

  let kit: { id: number; kitItems?: unknown };
  try {
    const reply = await invoke<{ data: { id: number; kitItems?: unknown } }>('get', {
      input: { entity: 'kits', id: String(kitId), params: 'populate=kitItems' },
    });
    kit = reply.data;
  } catch (error) {
    console.error(error);
    return { ok: false, failed: 'a leitura do kit' };
  }
  logKitEvent(kit, KitLogCode.Modified, { kitItems: kit.kitItems });

  await discardPendingOfKit(kitId);
  clearEditStorage();
  return { ok: true };
}
