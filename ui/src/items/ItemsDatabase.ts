import Dexie, { type Table } from 'dexie';

// The one item being registered; it always sits under key 1.
export type PendingItem = {
  id?: number;
  name?: string;
  description?: string;
  supplierDescription?: string;
  doctor?: string;
  itemType?: string;
  sterilizationType?: string;
  barcode?: string;
  photo?: string;
  weight?: number;
  weightMeasures?: number[];
};

export const PENDING_ITEM_KEY = 1;

class ItemsDatabaseSchema extends Dexie {
  items!: Table<PendingItem, number>;
  constructor() {
    super('ItemsDatabase');
    this.version(1).stores({
      items:
        '++id, name, description, supplierDescription, itemType, medicalSpecialty, sterilizationType, weight, weightMeasures, photo, doctor, barcode',
    });
  }
}

export const itemsDatabase = new ItemsDatabaseSchema();

// Deletes and reopens the database, so the key generator starts afresh.
export async function clearItemsDatabase(): Promise<void> {
  await itemsDatabase.delete();
  await itemsDatabase.open();
}

export function readPendingItem(): Promise<PendingItem | undefined> {
  return itemsDatabase.items.get(PENDING_ITEM_KEY);
}

// Adds the pending item, or changes the one there.
export async function writePendingItem(changes: Partial<PendingItem>): Promise<void> {
  const existing = await readPendingItem();
  if (existing) await itemsDatabase.items.update(PENDING_ITEM_KEY, changes);
  else await itemsDatabase.items.add({ ...changes, id: PENDING_ITEM_KEY });
}
