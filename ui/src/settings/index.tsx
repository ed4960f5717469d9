import { getKioskSettings } from '@/session/kioskSettings';
import { KioskSettings } from './KioskSettings';

export { KioskSettings } from './KioskSettings';
export { KIOSK_TYPES } from './kioskTypes';
export { kioskSettingsSchema } from './kioskSettingsSchema';

export function CreateKioskSettings() {
  return <KioskSettings />;
}

export function EditKioskSettings() {
  return <KioskSettings values={getKioskSettings()} edit />;
}
