import type { KioskSettings } from '@/lib/records';
import { readStoredJson } from './storage';

export const KIOSK_SETTINGS_KEY = 'config';

export const defaultKioskSettings: Readonly<KioskSettings> = Object.freeze({
  kelto_type: 'LITE',
  balance_camera: '',
  balance_check: '',
  login_camera: '',
  department: '',
  location: '',
  qrcode_check: '',
  server_address: '',
  touchscreen: '',
  inactivity_minutes: 10,
  notification_seconds: 5,
  thermometer_dir_path: '',
});

function readSettings(): KioskSettings | undefined {
  const value = readStoredJson(KIOSK_SETTINGS_KEY);
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as KioskSettings) : undefined;
}

// Unreadable stored settings count as none, so the guard sends the kiosk back to the settings screen.
export function hasKioskSettings(): boolean {
  return readSettings() !== undefined;
}

export function getKioskSettings(): KioskSettings {
  return readSettings() ?? { ...defaultKioskSettings };
}

export function getKioskLocation(): string | undefined {
  return getKioskSettings().location;
}

export function saveKioskSettings(settings: KioskSettings): void {
  localStorage.setItem(KIOSK_SETTINGS_KEY, JSON.stringify(settings));
}
