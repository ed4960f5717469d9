import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { toast } from 'sonner';
import { KitsDatabase } from '@/kitSteps/KitsDatabase';
import { addKitItem, ITEM_ADDED, ITEM_NOT_SAVED, ITEM_UPDATED, updateKitItem } from './kitItemStore';
import { startValues, withOneTypeField } from '@/kitSteps/kitItemValues';

vi.mock('sonner', () => ({ toast: { error: vi.fn(), success: vi.fn() } }));

let db: KitsDatabase;

beforeEach(async () => {
  vi.mocked(toast.success).mockReset();
  vi.mocked(toast.error).mockReset();
  db = new KitsDatabase();
  await db.clearDatabase();
});

describe('addKitItem', () => {
  it('shows its success only once the item is stored', async () => {
    let written = false;
    const add = db.kitItems.add.bind(db.kitItems);
    vi.spyOn(db.kitItems, 'add').mockImplementation(((item: never) =>
      add(item).then((key) => {
        written = true;
        return key;
      })) as never);
    let writtenAtToast: boolean | undefined;
    vi.mocked(toast.success).mockImplementation(((message: string) => {
      writtenAtToast = written;
      return message;
    }) as never);
    await expect(addKitItem(db, { ...startValues(), name: 'Pinça' })).resolves.toBe(true);
    expect(writtenAtToast).toBe(true);
    expect(toast.success).toHaveBeenCalledWith(ITEM_ADDED);
    expect(await db.kitItems.count()).toBe(1);
  });

  it('shows an error and no success when the write fails', async () => {
    vi.spyOn(db.kitItems, 'add').mockRejectedValueOnce(new Error('QuotaExceededError'));
    vi.spyOn(console, 'error').mockImplementationOnce(() => {});
    await expect(addKitItem(db, startValues())).resolves.toBe(false);
    expect(toast.success).not.toHaveBeenCalled();
    expect(toast.error).toHaveBeenCalledWith(ITEM_NOT_SAVED);
  });
});

describe('updateKitItem', () => {
  it.each([
    [
      'an item turned into a box loses its item type',
      { isPackage: false, itemType: '2' },
      { name: 'Caixa', shortName: '', isPackage: true, itemType: '2', packageType: '1' },
      { isPackage: true, packageType: '1' },
      'itemType',
    ],
    [
      'a box turned into an item loses its package type',
      { isPackage: true, packageType: '1' },
      { name: 'Pinça', shortName: 'P', isPackage: false, itemType: '3', packageType: '1' },
      { isPackage: false, itemType: '3' },
      'packageType',
    ],
  ])('%s', async (_name, before, form, after, gone) => {
    const id = await db.kitItems.add({ ...startValues(), name: 'Velho', ...before });
    await expect(updateKitItem(db, id, withOneTypeField(form), 'code-1')).resolves.toBe('updated');
    const stored = await db.kitItems.get(id);
    expect(stored).toMatchObject({ ...after, barcode: 'code-1' });
    expect(stored).not.toHaveProperty(gone);
    expect(toast.success).toHaveBeenCalledWith(ITEM_UPDATED);
  });

  it('removes a code skipped on the change', async () => {
    const id = await db.kitItems.add({ ...startValues(), name: 'Pinça', itemType: '1', barcode: 'old' });
    await updateKitItem(db, id, withOneTypeField({ name: 'Pinça', shortName: '', isPackage: false, itemType: '1' }), undefined);
    expect(await db.kitItems.get(id)).not.toHaveProperty('barcode');
  });

  it('writes nothing and shows nothing for an item no longer stored', async () => {
    await expect(updateKitItem(db, 99, withOneTypeField({ name: 'X', shortName: '', isPackage: false, itemType: '1' }), 'c')).resolves.toBe(
      'gone',
    );
    expect(await db.kitItems.count()).toBe(0);
    expect(toast.success).not.toHaveBeenCalled();
  });
});
