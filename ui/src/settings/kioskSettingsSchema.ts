import type { UseFormReturn } from 'react-hook-form';
import { z } from 'zod';

export const NOT_WHOLE_NUMBER = 'Informe um número inteiro';

// The number fields are plain text boxes (a number box hands over an empty value for "5/", which
// would then be answered with the minimum): text that is not a whole number says so, an empty
// field counts as 0 and gets its minimum's message, as does a whole number below it.
function wholeNumberAtLeast(minimum: number, belowMinimum: string) {
  return z.preprocess(
    (value) => {
      if (value === undefined || value === null) return 0;
      if (typeof value !== 'string') return value;
      const text = value.trim();
      if (text === '') return 0;
      return /^[+-]?\d+$/.test(text) ? Number(text) : Number.NaN;
    },
    z.number({ error: NOT_WHOLE_NUMBER }).int(NOT_WHOLE_NUMBER).min(minimum, belowMinimum),
  );
}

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
  inactivity_minutes: wholeNumberAtLeast(5, 'O valor mínimo é 5 minutos'),
  notification_seconds: wholeNumberAtLeast(2, 'O valor mínimo é 2 segundos'),
  thermometer_dir_path: z.string().optional(),
});

export type KioskSettingsInput = z.input<typeof kioskSettingsSchema>;
export type KioskSettingsValues = z.output<typeof kioskSettingsSchema>;
export type KioskSettingsForm = UseFormReturn<KioskSettingsInput, unknown, KioskSettingsValues>;
