import { KitLogCode } from './codes';
import { invoke } from '@/lib/invoke';
import { getToken } from '@/session/authStore';

function deleteRecord(input: Record<string, unknown>): Promise<unknown> {
  return invoke('delete', { input, token: getToken() });
}

// The items go first, one after another, and the kit only once all of them are gone: a failure
// stops there and leaves the kit with its remaining items, never a deleted kit with items left over.
export async function deleteKitWithItems(kit: { id: number | string; kitItems?: { id: number | string }[] | null }): Promise<void> {
  for (const item of kit.kitItems ?? []) {
    await deleteRecord({ entity: 'kit-items', id: String(item.id) });
  }
  await deleteRecord({ entity: 'kits', id: String(kit.id), log: { code: KitLogCode.Deleted } });
}

export function deleteItem(item: { id: number | string }): Promise<unknown> {
  return deleteRecord({ entity: 'items', id: String(item.id) });
}
