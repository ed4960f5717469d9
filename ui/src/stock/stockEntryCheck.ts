import { KitLocation, KitStatus } from '@/kits/codes';
import type { MovementKit } from '@/surgery/types';

export const NOT_FOUND_OR_STOCKED = 'Kit não encontrado ou já se encontra em estoque';
export const SEVERAL_KITS = 'Mais de um kit tem este código. Nenhum kit foi movido.';

// Only a sterilized kit, or one that came back unused from a surgery, may become available in stock.
const ENTERS_FROM: number[] = [KitStatus.Sterilization, KitStatus.StockReturn];

export type StockEntryCheck = { kit: MovementKit } | { refusal: string };

export function checkStockEntry(found: MovementKit[]): StockEntryCheck {
  if (found.length === 0) return { refusal: NOT_FOUND_OR_STOCKED };
  if (found.length > 1) return { refusal: SEVERAL_KITS };
  const kit = found[0]!;
  const status = kit.status ? Number(kit.status.id) : undefined;
  if (status === KitStatus.Available && Number(kit.location?.id) === KitLocation.Stock) return { refusal: NOT_FOUND_OR_STOCKED };
  if (status === undefined || !ENTERS_FROM.includes(status)) {
    const label = kit.status?.label ?? 'desconhecido';
    return { refusal: `O kit ${kit.name ?? ''} está com o status ${label} e não pode entrar no estoque.` };
  }
  return { kit };
}

export function stockEntryQuery(code: string): string {
  return `populate=kitItems,photo,status,location&filters[barcode]=${encodeURIComponent(code)}`;
}
