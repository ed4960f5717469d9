import { z } from 'zod';

export const itemInfoSchema = z.object({
  name: z.string().min(1, 'Nome é obrigatório'),
  description: z.string().min(1, 'Descrição é obrigatória'),
  supplierDescription: z.string().min(1, 'Descrição do fornecedor é obrigatória'),
  doctor: z.string().min(1, 'Médico é obrigatório'),
  itemType: z.string().min(1, 'Tipo do item é obrigatório'),
  sterilizationType: z.string().min(1, 'Tipo de esterilização é obrigatório'),
  barcode: z.string().min(1, 'Código de barras é obrigatório'),
});

export type ItemInfo = z.infer<typeof itemInfoSchema>;

export const EMPTY_ITEM_INFO: ItemInfo = {
  name: '',
  description: '',
  supplierDescription: '',
  doctor: '',
  itemType: '',
  sterilizationType: '',
  barcode: '',
};

export const ITEM_INFO_FIELDS = Object.keys(EMPTY_ITEM_INFO) as (keyof ItemInfo)[];

export function pickItemInfo(source: Partial<Record<keyof ItemInfo, unknown>>): ItemInfo {
  const values = { ...EMPTY_ITEM_INFO };
  for (const field of ITEM_INFO_FIELDS) {
    const value = source[field];
    // eslint-disable-next-line @typescript-eslint/no-base-to-string -- the field holds text or a number
    values[field] = value == null ? '' : String(value);
  }
  return values;
}
