import { invoke } from '@/lib/invoke';
import { getToken } from '@/session/authStore';
import type { KitLogCode } from './codes';
import type { KitRef } from './types';

// One kit-log entry without changing the kit; nobody waits for it, a failure goes to the console.
export function logKitEvent(kit: Pick<KitRef, 'id'>, code: KitLogCode, data?: unknown): void {
  const log = data === undefined ? { code } : { code, data };
  invoke('save', { input: { entity: 'kits', id: String(kit.id), log }, token: getToken() }).catch((error) =>
    console.error(error),
  );
}
