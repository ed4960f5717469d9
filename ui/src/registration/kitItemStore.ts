import { toast } from 'sonner';
import type { KitsDatabase } from '@/kitSteps/KitsDatabase';
import type { KitItemInfo, KitItemValues } from '@/kitSteps/kitItemValues';

export const ITEM_ADDED = 'Item adicionado com sucesso!';
export const ITEM_UPDATED = 'Item atualizado com sucesso!';
export const ITEM_NOT_SAVED = 'Não foi possível salvar o item. Tente novamente.';

// The success toast comes only once the item is really stored on the kiosk.
export async function addKitItem(db: KitsDatabase, values: KitItemValues): Promise<boolean> {
  try {
    await db.kitItems.add({ ...values });
  } catch (error) {
    console.error(error);
    toast.error(ITEM_NOT_SAVED);
    return false;
  }
  toast.success(ITEM_ADDED);
  return true;
}

// A change of an item that is no longer stored writes nothing and shows nothing.
export async function updateKitItem(
  db: KitsDatabase,
  id: number,
  info: KitItemInfo,
  barcode: string | undefined,
): Promise<'updated' | 'gone' | 'failed'> {
  try {
    const stored = await db.kitItems.get(id);
    if (!stored) return 'gone';
    // Fields given as undefined are removed from the record: the type that the switch hid, or a skipped code.
    await db.kitItems.update(id, { ...info, barcode });
  } catch (error) {
    console.error(error);
    toast.error(ITEM_NOT_SAVED);
    return 'failed';
  }
  toast.success(ITEM_UPDATED);
  return 'updated';
}
