import { invoke } from '@/lib/invoke';
import { getToken } from '@/session/authStore';

export function saveItemEdit(id: string, body: Record<string, unknown>): Promise<unknown> {
  return invoke('save', { input: { entity: 'items', id, body }, token: getToken() });
}

export const ITEM_EDITED = 'Item editado com sucesso!';
export const ITEM_EDIT_FAILED = 'Aconteceu uma falha ao editar o item. Tente novamente.';
