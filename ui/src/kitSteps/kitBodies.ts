import { KitLocation, KitStatus } from '@/kits';
import { createBody } from '@/lib/recordFlags';
import type { StoredKit, StoredKitItem } from './KitsDatabase';

const KIT_FIELDS = [
  'name',
  'description',
  'supplierDescription',
  'doctor',
  'medicalSpecialty',
  'sterilizationType',
  'barcode',
  'photo',
  'initialWeight',
  'initialWeightMeasures',
  'finalWeight',
  'finalWeightMeasures',
] as const;

export const KIT_ITEM_FIELDS = [
  'name',
  'shortName',
  'supplier',
  'description',
  'itemType',
  'packageType',
  'isPackage',
  'isImplantable',
  'weight',
  'weightMeasures',
  'photo',
  'amount',
  'barcode',
] as const;

export function pickFields<T extends object>(record: T, fields: readonly (keyof T)[]): Record<string, unknown> {
  const body: Record<string, unknown> = {};
  for (const field of fields) {
    if (record[field] !== undefined) body[field as string] = record[field];
  }
  return body;
}

// Only the collection's own fields: never the local key or the resume marks, which a strict
// backend refuses as unknown.
export function kitCreateBody(kit: StoredKit): Record<string, unknown> {
  return createBody('kits', { ...pickFields(kit, KIT_FIELDS), status: KitStatus.Initial, location: KitLocation.Cleaning });
}

export function kitItemCreateBody(item: StoredKitItem, kitId: number): Record<string, unknown> {
  return createBody('kit-items', { kit: kitId, ...pickFields(item, KIT_ITEM_FIELDS) });
}
