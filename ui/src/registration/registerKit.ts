import { KitLogCode, logKitEvent } from '@/kits';
import { invoke } from '@/lib/invoke';
import { getToken } from '@/session/authStore';
import { kitCreateBody, kitItemCreateBody } from './kitBodies';
import { KIT_KEY, type KitsDatabase, type StoredKitItem } from './KitsDatabase';
import { NoRetry, withRetry } from './withRetry';

export const KIT_POPULATE = 'populate=medicalSpecialty,sterilizationType,photo';

type BackendRecord = { id: number; [key: string]: unknown };
type Reply = { data?: unknown };

export class NotReady extends Error {}

async function save(entity: string, body: Record<string, unknown>, params?: string): Promise<BackendRecord> {
  const reply = await invoke<Reply>('save', { input: { entity, body, ...(params ? { params } : {}) }, token: getToken() });
  if (!reply || typeof reply !== 'object' || !reply.data) throw new NoRetry(`no record in the reply of ${entity}`);
  return reply.data as BackendRecord;
}

async function findOne(entity: string, params: string): Promise<BackendRecord | undefined> {
  const reply = await invoke<{ data?: BackendRecord[] }>('get', { input: { entity, params } });
  return Array.isArray(reply?.data) ? reply.data[0] : undefined;
}

// A create whose answer was lost may still have happened: the kit is looked up by its code
// (checked free at the start of the registration) before every create.
function findKit(barcode: string): Promise<BackendRecord | undefined> {
  return findOne('kits', `filters[barcode][$eq]=${encodeURIComponent(barcode)}&${KIT_POPULATE}`);
}

function findItem(kitId: number, item: StoredKitItem): Promise<BackendRecord | undefined> {
  if (item.createdId !== undefined) return findOne('kit-items', `filters[id][$eq]=${item.createdId}`);
  if (!item.barcode) return Promise.resolve(undefined);
  return findOne('kit-items', `filters[kit][id][$eq]=${kitId}&filters[barcode][$eq]=${encodeURIComponent(item.barcode)}`);
}

// Creates the stored kit and its items, strictly one after another, and keeps each created id
// on the kiosk: a registration that failed half way resumes with what was already saved.
export async function registerKit(db: KitsDatabase): Promise<BackendRecord> {
  const kit = await db.kits.get(KIT_KEY);
  if (!kit?.initialWeight || !kit.finalWeight) throw new NotReady('the kit has not been weighed twice');

  let kitIsNew = false;
  const created = await withRetry(async () => {
    const found = kit.barcode ? await findKit(kit.barcode) : undefined;
    if (found) return found;
    const saved = await save('kits', kitCreateBody(kit), KIT_POPULATE);
    kitIsNew = true;
    return saved;
  });
  if (kit.createdKitId !== created.id) await db.kits.update(KIT_KEY, { createdKitId: created.id });

  const items = await db.kitItems.orderBy('id').toArray();
  const createdItems: BackendRecord[] = [];
  for (const item of items) {
    // A kit created just now has no items yet, unless an earlier attempt at this item got through.
    let attempt = 0;
    const record = await withRetry(async () => {
      attempt++;
      const found = !kitIsNew || attempt > 1 ? await findItem(created.id, item) : undefined;
      return found ?? (await save('kit-items', kitItemCreateBody(item, created.id)));
    });
    if (item.createdId !== record.id) await db.kitItems.update(item.id!, { createdId: record.id });
    createdItems.push(record);
  }

  logKitEvent(created, KitLogCode.Created, { ...created, kitItems: createdItems });
  return created;
}
