import Dexie, { type Table } from 'dexie';

// The registration in progress: the kit under key 1 and its items in the order added.
export type StoredKit = {
  id?: number;
  name?: string;
  description?: string;
  supplierDescription?: string;
  doctor?: string;
  medicalSpecialty?: string;
  sterilizationType?: string;
  barcode?: string;
  photo?: string;
  initialWeight?: number;
  initialWeightMeasures?: number[];
  finalWeight?: number;
  finalWeightMeasures?: number[];
  // The backend id once the kit was created, so a resumed "Finalizar" never creates it twice.
  createdKitId?: number;
};

export type StoredKitItem = {
  id?: number;
  name: string;
  shortName: string;
  supplier: string;
  description: string;
  itemType?: string;
  packageType?: string;
  isPackage: boolean;
  isImplantable: boolean;
  weight: number;
  weightMeasures: number[];
  photo: string;
  amount: number;
  barcode?: string;
  // The backend id once the kit item was created.
  createdId?: number;
};

export const KIT_KEY = 1;

export class KitsDatabase extends Dexie {
  kits!: Table<StoredKit, number>;
  kitItems!: Table<StoredKitItem, number>;

  constructor() {
    super('KitsDatabase');
    this.version(1).stores({
      kits: '++id, name, description, supplierDescription, medicalSpecialty, sterilizationType, initialWeight, initialWeightMeasures, finalWeight, finalWeightMeasures, photo, doctor, barcode, status',
      kitItems:
        '++id, name, shortName, supplier, description, itemType, packageType, isPackage, isImplantable, weight, weightMeasures, photo, amount, barcode',
    });
  }

  // Both tables empty and their key counters back at 1.
  async clearDatabase(): Promise<void> {
    await this.delete({ disableAutoOpen: false });
    await this.open();
  }
}

export const kitsDb = new KitsDatabase();
