import { z } from 'zod';
import { codeHolder } from '@/codes/codeHolder';
import { CODE_EXISTS } from './itemCodeCheck';
import { KIT_KEY, kitsDb } from './KitsDatabase';

export const KIT_EXISTS = 'Este Kit já existe';
export const BARCODE_CHECK_FAILED = 'Erro ao verificar o código de barras';

// Any other record with the code in any letter case. The kit that this very registration already
// created (a creation that failed half way) is its own, not a duplicate.
async function barcodeMessage(barcode: string): Promise<string | undefined> {
  try {
    const stored = await kitsDb.kits.get(KIT_KEY);
    const holder = await codeHolder(barcode, { kits: [stored?.createdKitId] });
    if (holder === 'kits') return KIT_EXISTS;
    return holder ? CODE_EXISTS : undefined;
  } catch {
    return BARCODE_CHECK_FAILED;
  }
}

// The seven kit fields; editing keeps the kit's own code, so only registration tests it for uniqueness.
export const kitInfoBaseSchema = z.object({
  name: z.string().min(1, 'Nome é obrigatório'),
  description: z.string().min(1, 'Descrição é obrigatória'),
  supplierDescription: z.string().min(1, 'Descrição do fornecedor é obrigatória'),
  doctor: z.string().min(1, 'Médico é obrigatório'),
  medicalSpecialty: z.string().min(1, 'Especialidade médica é obrigatória'),
  sterilizationType: z.string().min(1, 'Tipo de esterilização é obrigatório'),
  barcode: z.string().min(1, 'Código de barras é obrigatório'),
});

export const kitInfoSchema = kitInfoBaseSchema.extend({
  barcode: kitInfoBaseSchema.shape.barcode.superRefine(async (barcode, context) => {
    const message = await barcodeMessage(barcode);
    if (message) context.addIssue({ code: 'custom', message });
  }),
});

export type KitInfoValues = z.infer<typeof kitInfoSchema>;
