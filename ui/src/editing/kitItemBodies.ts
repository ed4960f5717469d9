import type { KitItemEdit, NewKitItem } from './EditKitsDatabase';

// Only the kit-items collection's own fields travel; kitId, new and the local key stay on the kiosk.
const EDIT_FIELDS = ['barcode', 'name', 'shortName', 'itemType', 'packageType', 'isPackage'] as const;
const CREATE_FIELDS = [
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

function pick(record: Record<string, unknown>, fields: readonly string[], kitId: number) {
  const body: Record<string, unknown> = { kit: String(kitId) };
  for (const field of fields) if (record[field] !== undefined) body[field] = record[field];
  return body;
}

// A box has no item type and an item no package type: the one left over from before is cleared.
export function kitItemEditBody(edit: KitItemEdit): Record<string, unknown> {
  const body = pick(edit, EDIT_FIELDS, edit.kitId);
  if (edit.isPackage === true) body.itemType = null;
  if (edit.isPackage === false) body.packageType = null;
  return body;
}

export function kitItemCreateBody(item: NewKitItem): Record<string, unknown> {
  return pick(item, CREATE_FIELDS, item.kitId);
}
