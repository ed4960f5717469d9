import { getRecords } from '@/lib/backend';

export const LOOKUP_POPULATE =
  'photo,location,status,sterilizationType,medicalSpecialty,itemType,packageType,kitItems,kitItems.photo,' +
  'kit,kit.status,kit.location,kit.photo,kit.kitItems,kit.kitItems.photo';

// Kits first, so a code that a kit shares with an item shows the kit.
export const LOOKUP_COLLECTIONS = ['kits', 'kit-items', 'items'] as const;

export type LookupEntity = (typeof LOOKUP_COLLECTIONS)[number];

export type FoundRecord = { id: number; entity: LookupEntity; [field: string]: unknown };

export function lookupParams(code: string): string {
  return new URLSearchParams({ 'filters[barcode]': code, populate: LOOKUP_POPULATE }).toString();
}

// One collection after the other; nothing when no collection has the code, or when the lookup is
// no longer wanted (a newer scan came). A failed read rejects.
export async function lookupByBarcode(code: string, wanted: () => boolean = () => true): Promise<FoundRecord | undefined> {
  for (const entity of LOOKUP_COLLECTIONS) {
    if (!wanted()) return undefined;
    const reply = await getRecords<{ id: number }>({ entity, params: lookupParams(code) });
    const first = Array.isArray(reply?.data) ? reply.data[0] : undefined;
    if (first) return { ...first, entity };
  }
  return undefined;
}
