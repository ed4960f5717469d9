import { z } from 'zod';

export const kitItemInfoSchema = z
  .object({
    name: z.string().min(1, 'Nome é obrigatório'),
    shortName: z.string().optional(),
    isPackage: z.boolean().optional().default(false),
    itemType: z.string().optional(),
    packageType: z.string().optional(),
  })
  .superRefine((values, context) => {
    if (values.isPackage && !values.packageType) {
      context.addIssue({ code: 'custom', path: ['packageType'], message: 'Tipo de embalagem é obrigatório' });
    }
    if (!values.isPackage && !values.itemType) {
      context.addIssue({ code: 'custom', path: ['itemType'], message: 'Tipo do item é obrigatório' });
    }
  });

export type KitItemInfoInput = z.input<typeof kitItemInfoSchema>;
