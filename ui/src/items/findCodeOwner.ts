import { getRecords } from '@/lib/backend';

// Labels are shared by kits, kit items and loose items; a code may belong to only one of them.
const CODE_HOLDERS = ['items', 'kits', 'kit-items'] as const;

// Whether any record already carries the code, in any letter case. Rejects when a read fails.
export async function codeInUse(code: string): Promise<boolean> {
  const params = new URLSearchParams({ 'filters[barcode][$eqi]': code, 'pagination[pageSize]': '1' }).toString();
  const replies = await Promise.all(CODE_HOLDERS.map((entity) => getRecords({ entity, params })));
  return replies.some((reply) => (reply.data ?? []).length > 0);
}
