import { getKioskSettings } from '@/session/kioskSettings';

const DEFAULT_SECONDS = 5;

// Read once when the script loads: saving the settings reloads the page anyway.
export function readPollIntervalMs(): number {
  const seconds = Number(getKioskSettings().notification_seconds);
  return (Number.isFinite(seconds) && seconds > 0 ? seconds : DEFAULT_SECONDS) * 1000;
}
