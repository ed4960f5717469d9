import { invoke } from '@/lib/invoke';
import type { KitLogType, ListReply } from './records';

// Rejects when the read fails; resolves to nothing when no type has that code.
export async function fetchKitLogType(code: string): Promise<KitLogType | undefined> {
  const reply = await invoke<ListReply<KitLogType>>('get', {
    input: { entity: 'kit-log-types', params: `filters[code][$eq]=${encodeURIComponent(code)}` },
  });
  return reply?.data?.[0] ?? undefined;
}
