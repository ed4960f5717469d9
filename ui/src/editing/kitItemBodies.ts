import { createBody } from '@/lib/recordFlags';
import { KIT_ITEM_FIELDS, pickFields } from '@/kitSteps/kitBodies';
import type { KitItemEdit, NewKitItem } from './EditKitsDatabase';

// Only the kit-items collection's own fields travel; kitId, new and the local key stay on the kiosk.
const EDIT_FIELDS = ['barcode', 'name', 'shortName', 'itemType', 'packageType', 'isPackage'] as const;

// A box has no item type and an item no package type: the one left over from before is cleared.
export function kitItemEditBody(edit: KitItemEdit): Record<string, unknown> {
  const body: Record<string, unknown> = { kit: String(edit.kitId), ...pickFields(edit, EDIT_FIELDS) };
  if (edit.isPackage === true) body.itemType = null;
  if (edit.isPackage === false) body.packageType = null;
  return body;
}

export function kitItemCreateBody(item: NewKitItem): Record<string, unknown> {
  return createBody('kit-items', { kit: String(item.kitId), ...pickFields(item, KIT_ITEM_FIELDS) });
}
