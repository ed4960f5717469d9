import { invoke } from '@/lib/invoke';
import { getToken } from '@/session/authStore';
import type { KitLogCode } from './codes';
import type { KitRef } from './types';

// One kit-log entry without changing the kit. Resolves true once it is recorded and false when it
// failed (the error goes to the console); never rejects, so a caller that only starts it loses nothing.
export async function logKitEvent(kit: Pick<KitRef, 'id'>, code: KitLogCode, data?: unknown): Promise<boolean> {
  const log = data === undefined ? { code } : { code, data };
  try {
    await invoke('save', { input: { entity: 'kits', id: String(kit.id), log }, token: getToken() });
    return true;
  } catch (error) {
    console.error(error);
    return false;
  }
}
