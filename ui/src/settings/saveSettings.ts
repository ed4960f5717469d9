import { invoke } from '@/lib/invoke';
import type { KioskSettings } from '@/lib/records';
import { kioskSettingsSchema, type KioskSettingsValues } from './kioskSettingsSchema';

// What the form started from: a key the stored settings lack starts as empty text, as in create mode.
export function formInitialValues(stored: KioskSettings, serverAddress: string): KioskSettings {
  const initial: KioskSettings = { ...stored };
  for (const key of Object.keys(kioskSettingsSchema.shape)) initial[key] ??= '';
  if (stored.server_address === undefined) initial.server_address = serverAddress;
  return initial;
}

// Strict, key by key, over what the schema kept, against the form's initial values.
export function isUnchanged(values: KioskSettingsValues, initial: KioskSettings): boolean {
  return Object.entries(values).every(([key, value]) => value === initial[key]);
}

// The sensor check belongs to a kiosk with a scale: a LITE kiosk stores no such key, even when
// FULL was picked first and the unmounted field kept its value.
export function keptValues(validated: KioskSettingsValues): KioskSettingsValues {
  if (validated.kelto_type === 'FULL') return validated;
  const { balance_check: _dropped, ...kept } = validated;
  return kept;
}

export async function readLocationDepartmentId(locationId: string): Promise<string> {
  const reply = await invoke<{ data?: { department?: { id?: number | string } | null } }>('get', {
    input: { entity: 'locations', id: locationId, params: 'populate=department' },
  });
  const id = reply?.data?.department?.id;
  if (id === undefined || id === null) throw new Error('location without department');
  return String(id);
}

export function settingsToStore(values: KioskSettingsValues, departmentId: string): KioskSettings {
  return { ...values, department: departmentId };
}
