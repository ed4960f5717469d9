import { useRouteRecord } from '@/lists/useRouteRecord';

export type ItemRecord = {
  id: number;
  name?: string | null;
  description?: string | null;
  supplierDescription?: string | null;
  doctor?: string | null;
  barcode?: string | null;
  itemType?: { id: number } | null;
  sterilizationType?: { id: number } | null;
  photo?: { url?: string } | null;
};

// The item of the route's id, with what the edit screens show.
export function useEditedItem(): { id: string; item: ItemRecord | undefined } {
  const { id, record } = useRouteRecord<ItemRecord>('items', 'photo,itemType,sterilizationType');
  return { id, item: record };
}
