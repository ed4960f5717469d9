import Dexie, { type Table } from 'dexie';

// A reservation in progress. Relations are the chosen ids as text, `kits` the chosen kit ids.
// A change also keeps the surgery's other fields as the backend returned them.
export type PendingReservation = {
  id?: PendingKey;
  new: 0 | 1;
  name?: string;
  description?: string;
  mainDoctor?: string;
  medicalTeam?: string[];
  surgeryType?: string;
  medicalSpecialty?: string;
  department?: string;
  location?: string;
  startDate?: Date;
  endDate?: Date;
  timeToNotify?: Date;
  notifyAt?: Date;
  kits?: number[];
  [key: string]: unknown;
};

// New reservations take generated numbers; a change is kept under a text key of its own, so the two never meet.
export type PendingKey = number | string;

export type SurgeryRelease = { id: number; kits_release_date: Date };
export type SurgeryChecked = { id: number; checked_date: Date };

export class SurgeriesDatabase extends Dexie {
  surgeries!: Table<PendingReservation, PendingKey>;
  surgeries_release!: Table<SurgeryRelease, number>;
  surgeries_checked!: Table<SurgeryChecked, number>;

  constructor() {
    super('SurgeriesDatabase');
    this.version(1).stores({
      surgeries:
        '++id, name, description, startDate, endDate, mainDoctor, medicalTeam, surgeryType, medicalSpecialty, department, location, kits, new, notifyAt',
      surgeries_release: '++id, kits_release_date',
      surgeries_checked: '++id, checked_date',
    });
  }

  // Only the reservations in progress go; the per-day records of the kit circuit stay.
  async clearDatabase(): Promise<void> {
    await this.surgeries.clear();
  }
}

export const surgeriesDb = new SurgeriesDatabase();

export function editKey(surgeryId: number | string): string {
  return `surgery-${surgeryId}`;
}
