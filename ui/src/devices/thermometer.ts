import { invoke } from '@/lib/invoke';
import { getKioskSettings } from '@/session/kioskSettings';

export type ThermometerData = { datetime?: string; temperature: number; humidity: number };

// The thermometer writes its readings into the folder named in the kiosk's settings.
export function readThermometer(): Promise<ThermometerData> {
  return invoke<ThermometerData>('get_thermometer_data', { filePath: getKioskSettings().thermometer_dir_path ?? '' });
}
