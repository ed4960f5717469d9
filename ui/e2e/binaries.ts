import fs from 'node:fs';
import path from 'node:path';

export const UI_DIR = path.resolve(import.meta.dirname, '..');
export const BUILD_DIR = path.resolve(UI_DIR, process.env.KIOSK_BUILD_DIR ?? '../build');
// When set, the Windows build tree whose devhost.exe the tests drive under Wine (windowsHost.ts);
// the other programs still come from BUILD_DIR.
export const WINDOWS_DIR = process.env.KIOSK_E2E_WINDOWS_DIR ? path.resolve(process.env.KIOSK_E2E_WINDOWS_DIR) : undefined;

export const BINARIES = {
  devhost: 'tools/devhost/devhost',
  contentService: 'backend/kiosk-content-service',
  thermoSim: 'tools/thermo-sim/thermo-sim',
  scaleSim: 'tools/scale-sim/scale-sim',
} as const;

export type BinaryName = keyof typeof BINARIES;

export function binaryPath(name: BinaryName): string {
  if (name === 'devhost' && WINDOWS_DIR) return path.join(WINDOWS_DIR, `${BINARIES.devhost}.exe`);
  return path.join(BUILD_DIR, BINARIES[name]);
}

export function missingBinaries(names: BinaryName[] = ['devhost', 'contentService']): string[] {
  return names.map(binaryPath).filter((file) => !fs.existsSync(file));
}
