import { invoke } from '@/lib/invoke';
import { createBody } from '@/lib/recordFlags';
import { getToken } from '@/session/authStore';
import type { PendingItem } from './ItemsDatabase';

// The collection's own fields only: the local key never travels.
export function itemCreateBody(item: PendingItem): Record<string, unknown> {
  const { id: _localKey, ...fields } = item;
  return createBody('items', fields);
}

export function createItem(item: PendingItem): Promise<unknown> {
  return invoke('save', { input: { entity: 'items', body: itemCreateBody(item) }, token: getToken() });
}
