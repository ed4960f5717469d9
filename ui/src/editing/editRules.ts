import type { NewKitItem, KitItemEdit } from './EditKitsDatabase';

export type ShownKitItem = {
  id: number;
  name?: string | null;
  shortName?: string | null;
  barcode?: string | null;
  isPackage?: boolean | null;
  photo?: { url?: string; formats?: Record<string, { url?: string }> } | null;
  itemType?: { id: number; label?: string | null } | null;
  packageType?: { id: number; label?: string | null } | null;
};

function retype(current: ShownKitItem['itemType'], wanted: string | undefined) {
  if (wanted === undefined || wanted === '') return current;
  const id = Number(wanted);
  return current && Number(current.id) === id ? current : { id, label: '' };
}

// One stored change drawn onto the item as read.
export function applyItemEdit(items: ShownKitItem[], edit: KitItemEdit): ShownKitItem[] {
  return items.map((item) =>
    Number(item.id) !== Number(edit.id)
      ? item
      : {
          ...item,
          barcode: edit.barcode,
          name: edit.name ?? '',
          shortName: edit.shortName ?? '',
          isPackage: Boolean(edit.isPackage),
          packageType: retype(item.packageType, edit.packageType),
          itemType: retype(item.itemType, edit.itemType),
        },
  );
}

export type EditState = {
  pending: boolean;
  hasBoxAndItem: boolean;
  canContinue: boolean;
};

// The kit must still hold a box and an item after the edit, as at registration.
export function editState(kept: ShownKitItem[], added: NewKitItem[], removed: number[], edits: KitItemEdit[]): EditState {
  const pending = added.length > 0 || removed.length > 0 || edits.length > 0;
  const flags = [...kept.map((item) => Boolean(item.isPackage)), ...added.map((item) => Boolean(item.isPackage))];
  const hasBoxAndItem = flags.includes(true) && flags.includes(false);
  return { pending, hasBoxAndItem, canContinue: pending && hasBoxAndItem };
}
