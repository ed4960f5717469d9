import { getRecords } from '@/lib/backend';

// Labels are shared by kits, kit items and loose items: a code may name only one record of them,
// so that a scanned code always leads to one thing.
export type CodeHolder = 'kits' | 'kit-items' | 'items';
export const CODE_HOLDERS: readonly CodeHolder[] = ['kits', 'kit-items', 'items'];

// What a scan step says when the check could not be made.
export const CODE_CHECK_FAILED = 'Não foi possível verificar o QR Code. Tente novamente.';

// Records the caller made or is changing itself (a resumed registration, the item being edited):
// no duplicate of themselves.
export type OwnRecords = Partial<Record<CodeHolder, readonly (number | undefined)[]>>;

function queryFor(code: string, own: readonly (number | undefined)[] = []): string {
  const params = new URLSearchParams({ 'filters[barcode][$eqi]': code });
  own.filter((id): id is number => id !== undefined).forEach((id, index) => params.set(`filters[id][$notIn][${index}]`, String(id)));
  params.set('pagination[pageSize]', '1');
  return params.toString();
}

// The first collection, in the order kits, kit items, items, where another record carries the
// code in any letter case; undefined when the code is free. Rejects when a read fails.
export async function codeHolder(code: string, own: OwnRecords = {}): Promise<CodeHolder | undefined> {
  const replies = await Promise.all(CODE_HOLDERS.map((entity) => getRecords({ entity, params: queryFor(code, own[entity]) })));
  const index = replies.findIndex((reply) => (reply?.data ?? []).length > 0);
  return index < 0 ? undefined : CODE_HOLDERS[index];
}

// Letter case does not tell two labels apart.
export function sameCode(a: string | null | undefined, b: string | null | undefined): boolean {
  return !!a && !!b && a.toLowerCase() === b.toLowerCase();
}
