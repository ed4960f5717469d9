import Dexie, { type Table } from 'dexie';

// A change of one existing kit item, stored under that item's backend id.
export type KitItemEdit = {
  id: number;
  kitId: number;
  new: 0;
  barcode?: string;
  name?: string;
  shortName?: string;
  itemType?: string;
  packageType?: string;
  isPackage?: boolean;
};

// An item added during the edit, under a key of its own table.
export type NewKitItem = {
  id?: number;
  kitId: number;
  new: 1;
  name?: string;
  shortName?: string;
  supplier?: string;
  description?: string;
  itemType?: string;
  packageType?: string;
  isPackage?: boolean;
  isImplantable?: boolean;
  weight?: number;
  weightMeasures?: number[];
  photo?: string;
  amount?: number;
  barcode?: string;
};

export type PendingKitItem = KitItemEdit | NewKitItem;

const FIELDS =
  'kitId, name, supplier, description, itemType, packageType, isPackage, isImplantable, weight, weightMeasures, photo, amount, barcode, new';

// Edits and new items live in separate tables: a new item's key can never equal an existing item's
// backend id, so an edit of kit item 2 never lands on new item 2.
class EditKitsDatabaseSchema extends Dexie {
  kitItems!: Table<KitItemEdit, number>;
  newKitItems!: Table<NewKitItem, number>;
  constructor() {
    super('EditKitsDatabase');
    this.version(1).stores({ kitItems: `id, ${FIELDS}`, newKitItems: `++id, ${FIELDS}` });
  }
}

export const editKitsDatabase = new EditKitsDatabaseSchema();

export async function clearEditKitsDatabase(): Promise<void> {
  await editKitsDatabase.delete();
  await editKitsDatabase.open();
}

export async function pendingOfKit(kitId: number): Promise<{ edits: KitItemEdit[]; added: NewKitItem[] }> {
  const [edits, added] = await Promise.all([
    editKitsDatabase.kitItems.where('kitId').equals(kitId).toArray(),
    editKitsDatabase.newKitItems.where('kitId').equals(kitId).toArray(),
  ]);
  return { edits, added };
}

export async function discardPendingOfKit(kitId: number): Promise<void> {
  await editKitsDatabase.transaction('rw', editKitsDatabase.kitItems, editKitsDatabase.newKitItems, async () => {
    await editKitsDatabase.kitItems.where('kitId').equals(kitId).delete();
    await editKitsDatabase.newKitItems.where('kitId').equals(kitId).delete();
  });
}
