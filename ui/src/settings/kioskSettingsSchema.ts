import type { UseFormReturn } from 'react-hook-form';
import { z } from 'zod';

// Keys the schema does not name (a stored department, for one) are dropped from the result.
export const kioskSettingsSchema = z.object({
  kelto_type: z.string({ error: 'Selecione o tipo de kelto' }).default('LITE'),
  balance_camera: z.string(),
  balance_check: z.string().optional(),
  login_camera: z.string(),
  location: z.string().min(1, 'Selecione o perfil'),
  qrcode_check: z.string(),
  server_address: z.string(),
  touchscreen: z.any().optional(),
  // An empty field converts to 0 and so gets its minimum's message.
  inactivity_minutes: z.coerce.number().min(5, 'O valor mínimo é 5 minutos'),
  notification_seconds: z.coerce.number().min(2, 'O valor mínimo é 2 segundos'),
  thermometer_dir_path: z.string().optional(),
});

export type KioskSettingsInput = z.input<typeof kioskSettingsSchema>;
export type KioskSettingsValues = z.output<typeof kioskSettingsSchema>;
export type KioskSettingsForm = UseFormReturn<KioskSettingsInput, unknown, KioskSettingsValues>;
