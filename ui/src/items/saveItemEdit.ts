import { invoke } from '@/lib/invoke';
import { getToken } from '@/session/authStore';

export function saveItemEdit(id: string, body: Record<string, unknown>): Promise<unknown> {
  return invoke('save', { input: { entity: 'items', id, body }, token: getToken() });
}
