import { invoke } from '@/lib/invoke';
import type { KioskSettings } from '@/lib/records';
import type { KioskSettingsValues } from './kioskSettingsSchema';

// Strict, key by key, over what the schema kept.
export function isUnchanged(values: KioskSettingsValues, initial: KioskSettings): boolean {
  return Object.entries(values).every(([key, value]) => value === initial[key]);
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
