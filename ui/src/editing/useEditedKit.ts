import { useRouteRecord } from '@/lists/useRouteRecord';
import type { ShownKitItem } from './editRules';

export type EditedKit = {
  id: number;
  name?: string | null;
  description?: string | null;
  supplierDescription?: string | null;
  doctor?: string | null;
  barcode?: string | null;
  medicalSpecialty?: { id: number } | null;
  sterilizationType?: { id: number } | null;
  kitItems?: ShownKitItem[] | null;
};

const KIT_POPULATE = 'photo,medicalSpecialty,sterilizationType,kitItems,kitItems.photo,kitItems.itemType,kitItems.packageType';

// The kit of the route's id with everything the three edit pages show.
export function useEditedKit(): { id: string; kit: EditedKit | undefined } {
  const { id, record } = useRouteRecord<EditedKit>('kits', KIT_POPULATE);
  return { id, kit: record };
}
