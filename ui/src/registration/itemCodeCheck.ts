import { invoke } from '@/lib/invoke';

export const CODE_EXISTS = 'QR Code já existe.';

export function localDuplicateMessage(name: string): string {
  return `Esse QR Code já foi adicionado ao kit com o nome ${name}.`;
}

// Only kit items are searched: a code that a kit or a loose item has is free for a kit item.
// The item's own backend record (a resumed registration) is no duplicate of itself.
export async function kitItemCodeTaken(code: string, ownBackendId?: number): Promise<boolean> {
  const reply = await invoke<{ data?: { id: number }[] }>('get', {
    input: { entity: 'kit-items', params: `filters[barcode]=${encodeURIComponent(code)}` },
  });
  return (reply?.data ?? []).some((record) => record.id !== ownBackendId);
}
