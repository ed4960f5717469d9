import { invoke } from '@/lib/invoke';
import { fetchAllPages } from '@/lists/fetchAllPages';

export type KitLogType = { id: number; code: string; name?: string; description?: string; color?: string };
export type LocationRecord = { id: number; name?: string | null; [field: string]: unknown };

// Rejects when the read fails; resolves to nothing when no type has that code.
export async function fetchKitLogType(code: string): Promise<KitLogType | undefined> {
  const reply = await invoke<{ data?: KitLogType[] | null }>('get', {
    input: { entity: 'kit-log-types', params: `filters[code][$eq]=${encodeURIComponent(code)}` },
  });
  return reply?.data?.[0] ?? undefined;
}

// Every page, in id order: a hospital with more places than one page must still hear of every move.
export async function fetchLocations(): Promise<LocationRecord[]> {
  return fetchAllPages<LocationRecord>('locations', 'id');
}
