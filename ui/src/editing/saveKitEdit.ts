import { invoke } from '@/lib/invoke';
import { KitLogCode } from '@/kits';
import { getToken } from '@/session/authStore';

export const KIT_EDIT_FAILED = 'Aconteceu uma falha ao editar o kit. Tente novamente.';
export const KIT_EDITED = 'Kit editado com sucesso!';

export function saveKitEdit(id: string, body: Record<string, unknown>): Promise<unknown> {
  return invoke('save', { input: { entity: 'kits', id, body, log: { code: KitLogCode.Modified } }, token: getToken() });
}
