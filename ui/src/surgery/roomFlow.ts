import { INSPECTION_KIT_KEY, storeInspectionKit } from '@/inspection/inspectionKit';
import type { InspectedKit } from '@/inspection/types';
import { readStoredJson } from '@/session/storage';
import type { MovementKit } from './types';

export const SURGERY_ID_KEY = 'surgery-id';
export const SELECTED_KITS_KEY = 'selected-kits';
export const CHECKED_KITS_KEY = 'checked-kits';

export { INSPECTION_KIT_KEY };

export type RoomFlow = { selected: MovementKit[]; checked: string[] };

const EMPTY: RoomFlow = { selected: [], checked: [] };

function storedSurgeryId(): string | undefined {
  const value = readStoredJson(SURGERY_ID_KEY) ?? localStorage.getItem(SURGERY_ID_KEY);
  return value === null || value === undefined || value === '' ? undefined : String(value);
}

function list(key: string): unknown[] {
  const value = readStoredJson(key);
  return Array.isArray(value) ? value : [];
}

function isKit(value: unknown): value is MovementKit {
  return typeof value === 'object' && value !== null && 'id' in value;
}

// The chosen and weighed kits count only for the surgery that chose them: what another surgery's
// unfinished flow left behind must never pass a kit as weighed.
export function readRoomFlow(surgeryId: number | string | undefined): RoomFlow {
  if (surgeryId === undefined || storedSurgeryId() !== String(surgeryId)) return EMPTY;
  return {
    selected: list(SELECTED_KITS_KEY).filter(isKit),
    checked: list(CHECKED_KITS_KEY).map(String),
  };
}

export function roomFlowSurgeryId(): string | undefined {
  return storedSurgeryId();
}

// Choosing the kits again for the same surgery keeps what was already weighed; a new surgery starts clean.
export function chooseKits(surgeryId: number | string, selected: MovementKit[]): void {
  if (storedSurgeryId() !== String(surgeryId)) localStorage.setItem(CHECKED_KITS_KEY, '[]');
  localStorage.setItem(SURGERY_ID_KEY, String(surgeryId));
  localStorage.setItem(SELECTED_KITS_KEY, JSON.stringify(selected));
}

export function startKitInspection(surgeryId: number | string, kit: MovementKit): void {
  storeInspectionKit(kit as unknown as InspectedKit);
  localStorage.setItem(SURGERY_ID_KEY, String(surgeryId));
}

export function markKitWeighed(kitId: number | string): void {
  const checked = list(CHECKED_KITS_KEY);
  if (checked.some((id) => String(id) === String(kitId))) return;
  localStorage.setItem(CHECKED_KITS_KEY, JSON.stringify([...checked, kitId]));
}

export function clearRoomFlow(): void {
  for (const key of [SURGERY_ID_KEY, CHECKED_KITS_KEY, SELECTED_KITS_KEY, INSPECTION_KIT_KEY]) localStorage.removeItem(key);
}

// Used kits are the surgery's kits that were chosen and then weighed.
export function usedKitIds(flow: RoomFlow, surgeryKits: MovementKit[]): Set<string> {
  const chosen = new Set(flow.selected.map((kit) => String(kit.id)));
  const weighed = new Set(flow.checked);
  return new Set(surgeryKits.map((kit) => String(kit.id)).filter((id) => chosen.has(id) && weighed.has(id)));
}
