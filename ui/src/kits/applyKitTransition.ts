import { toast } from 'sonner';
import { invoke } from '@/lib/invoke';
import { getToken } from '@/session/authStore';
import { kitName } from './kitName';
import type { KitField, KitRef, KitTransition } from './types';

type SavedKit = { data?: Record<string, { name?: string | null; label?: string | null } | null | undefined> };

// One field of one kit, with its kit-log entry; resolves false (after an error toast) when the save fails.
export async function saveKitField(kit: KitRef, field: KitField, value: number, notify?: number[]): Promise<boolean> {
  let reply: SavedKit;
  try {
    reply = await invoke<SavedKit>('save', {
      input: {
        entity: 'kits',
        id: String(kit.id),
        body: { [field]: value },
        params: `populate=${field}`,
        log: notify === undefined ? { code: field } : { code: field, notify },
      },
      token: getToken(),
    });
  } catch (error) {
    console.error(error);
    toast.error(`Não foi possível atualizar o kit ${kitName(kit)}.`);
    return false;
  }
  const target = reply?.data?.[field];
  const label = target?.name ?? target?.label;
  if (label) toast.success(`Kit ${kitName(kit)} atribuído à ${label}`);
  return true;
}

function differs(current: { id: number | string } | null | undefined, wanted: number): boolean {
  return current == null || Number(current.id) !== wanted;
}

// Location first, then status. A notify list rides with the location save, or with the status save
// when the transition has no location or the kit already stood there, so the places are always told.
// A kit whose move failed keeps its status: no success follows the failure, and the move can be
// made again as a whole. Resolves true when every save it made succeeded; never rejects.
export async function applyKitTransition(kit: KitRef, transition: KitTransition): Promise<boolean> {
  let notifySent = false;
  if (transition.location !== undefined && differs(kit.location, transition.location)) {
    if (!(await saveKitField(kit, 'location', transition.location, transition.notify))) return false;
    notifySent = true;
  }
  if (transition.status !== undefined && differs(kit.status, transition.status)) {
    return saveKitField(kit, 'status', transition.status, notifySent ? undefined : transition.notify);
  }
  return true;
}
