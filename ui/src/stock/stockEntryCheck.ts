import { KitLocation, KitStatus } from '@/kits/codes';
import { kitName } from '@/kits/kitName';
import type { MovementKit } from '@/movement/types';

export const NOT_FOUND_OR_STOCKED = 'Kit não encontrado ou já se encontra em estoque';
export const SEVERAL_KITS = 'Mais de um kit tem este código. Nenhum kit foi movido.';

// Kits that are not sterile, or are in use, never enter stock; every sterile kit may, also one
// reserved or on its way to a surgery that was called off, one available somewhere else, and one
// whose status was never set (the entry gives it one).
const REFUSED: number[] = [KitStatus.Initial, KitStatus.Inspection, KitStatus.Purge, KitStatus.InUse];

export type StockEntryCheck = { kit: MovementKit } | { refusal: string };

export function checkStockEntry(found: MovementKit[]): StockEntryCheck {
  if (found.length === 0) return { refusal: NOT_FOUND_OR_STOCKED };
  if (found.length > 1) return { refusal: SEVERAL_KITS };
  const kit = found[0];
  const status = kit.status ? Number(kit.status.id) : undefined;
  if (status === KitStatus.Available && Number(kit.location?.id) === KitLocation.Stock) return { refusal: NOT_FOUND_OR_STOCKED };
  if (status !== undefined && REFUSED.includes(status)) {
    const label = kit.status?.label ?? 'desconhecido';
    return { refusal: `O kit ${kitName(kit)} está com o status ${label} e não pode entrar no estoque.` };
  }
  return { kit };
}

export function stockEntryQuery(code: string): string {
  return `populate=kitItems,photo,status,location&filters[barcode]=${encodeURIComponent(code)}`;
}
