import { invoke } from '@/lib/invoke';
import { getToken } from '@/session/authStore';

// A plain update of the kit record, without populate or kit-log entry; rejects when the save fails.
export async function saveKit(kitId: number | string, body: Record<string, unknown>): Promise<void> {
  await invoke('save', { input: { entity: 'kits', id: String(kitId), body }, token: getToken() });
}
