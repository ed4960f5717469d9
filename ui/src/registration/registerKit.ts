import { KitLogCode, logKitEvent } from '@/kits';
import { invoke } from '@/lib/invoke';
import { getToken } from '@/session/authStore';
import { kitCreateBody, kitItemCreateBody } from '@/kitSteps/kitBodies';
import { KIT_KEY, type KitsDatabase, type StoredKit, type StoredKitItem } from '@/kitSteps/KitsDatabase';
import { NoRetry, withRetry } from './withRetry';

export const KIT_POPULATE = 'populate=medicalSpecialty,sterilizationType,photo';

type BackendRecord = { id: number; kitItems?: { id: number }[]; [key: string]: unknown };
type Reply = { data?: unknown };

export class NotReady extends Error {}

async function save(entity: string, body: Record<string, unknown>, params?: string, id?: number): Promise<BackendRecord> {
  const input = { entity, body, ...(id !== undefined ? { id: String(id) } : {}), ...(params ? { params } : {}) };
  const reply = await invoke<Reply>('save', { input, token: getToken() });
  if (!reply || typeof reply !== 'object' || !reply.data) throw new NoRetry(`no record in the reply of ${entity}`);
  return reply.data as BackendRecord;
}

async function findOne(entity: string, params: string): Promise<BackendRecord | undefined> {
  const reply = await invoke<{ data?: BackendRecord[] }>('get', { input: { entity, params } });
  return Array.isArray(reply?.data) ? reply.data[0] : undefined;
}

function isNotFound(error: unknown): boolean {
  return typeof error === 'string' && error.startsWith('Failed to fetch data from Strapi: 404');
}

// The kit an earlier "Finalizar" created: by the id it kept, else by its code (checked free at the
// start of the registration), as a create whose answer was lost may still have happened.
function findKit(kit: StoredKit): Promise<BackendRecord | undefined> {
  const filter =
    kit.createdKitId !== undefined
      ? `filters[id][$eq]=${kit.createdKitId}`
      : kit.barcode
        ? `filters[barcode][$eq]=${encodeURIComponent(kit.barcode)}`
        : undefined;
  return filter ? findOne('kits', `${filter}&populate=kitItems`) : Promise.resolve(undefined);
}

// Only an item of this kit: an id kept from a kit that was since deleted names nothing here.
function findItem(kitId: number, item: StoredKitItem): Promise<BackendRecord | undefined> {
  const ofKit = `filters[kit][id][$eq]=${kitId}`;
  if (item.createdId !== undefined) return findOne('kit-items', `${ofKit}&filters[id][$eq]=${item.createdId}`);
  if (!item.barcode) return Promise.resolve(undefined);
  return findOne('kit-items', `${ofKit}&filters[barcode][$eq]=${encodeURIComponent(item.barcode)}`);
}

// Creates the stored kit and its items, strictly one after another, and keeps each created id
// on the kiosk: a registration that failed half way resumes with what was already saved. What an
// earlier attempt saved is brought up to date with what was entered since (a resumed registration
// takes its photo and weighings again, and may change its data and items), and items of the kit
// that the registration no longer holds are removed, so it ends with one kit and exactly its items.
export async function registerKit(db: KitsDatabase): Promise<BackendRecord> {
  const kit = await db.kits.get(KIT_KEY);
  if (!kit?.initialWeight || !kit.finalWeight) throw new NotReady('the kit has not been weighed twice');

  let kitIsNew = false;
  let earlierItems: number[] = [];
  let kitAttempt = 0;
  const created = await withRetry(async () => {
    kitAttempt++;
    const found = await findKit(kit);
    if (found) {
      earlierItems = (found.kitItems ?? []).map((item) => item.id);
      // Found on a later attempt it is the create of a moment ago, whose answer was lost.
      return kitAttempt === 1 ? save('kits', kitCreateBody(kit), KIT_POPULATE, found.id) : found;
    }
    const saved = await save('kits', kitCreateBody(kit), KIT_POPULATE);
    kitIsNew = true;
    return saved;
  });
  if (kit.createdKitId !== created.id) await db.kits.update(KIT_KEY, { createdKitId: created.id });

  const items = await db.kitItems.orderBy('id').toArray();
  const createdItems: BackendRecord[] = [];
  // Each item's id is kept while the next item saves: rewriting a stored item (its photo
  // indexed too) takes about as long as saving it. All are written before this ends.
  const marks: Promise<unknown>[] = [];
  try {
    for (const item of items) {
      // A kit created just now has no items yet, unless an earlier attempt at this item got through.
      let attempt = 0;
      const record = await withRetry(async () => {
        attempt++;
        const found = !kitIsNew || attempt > 1 ? await findItem(created.id, item) : undefined;
        if (!found) return save('kit-items', kitItemCreateBody(item, created.id));
        return attempt === 1 ? save('kit-items', kitItemCreateBody(item, created.id), undefined, found.id) : found;
      });
      if (item.createdId !== record.id) marks.push(db.kitItems.update(item.id!, { createdId: record.id }));
      createdItems.push(record);
    }
  } catch (error) {
    await Promise.allSettled(marks);
    throw error;
  }
  await Promise.all(marks);

  const kept = new Set(createdItems.map((record) => record.id));
  for (const id of earlierItems.filter((earlier) => !kept.has(earlier))) {
    await withRetry(() =>
      invoke('delete', { input: { entity: 'kit-items', id: String(id) }, token: getToken() }).catch((error: unknown) => {
        if (!isNotFound(error)) throw error;
      }),
    );
  }

  logKitEvent(created, KitLogCode.Created, { ...created, kitItems: createdItems });
  return created;
}
