import { useParams } from 'react-router';
import { usePagedList } from '@/lists/usePagedList';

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
  const { id = '' } = useParams();
  const { data } = usePagedList<ItemRecord>('items', id, 'photo,itemType,sterilizationType');
  const item = data && !Array.isArray(data) ? data : undefined;
  return { id, item };
}
