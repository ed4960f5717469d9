import { INSPECTION_KIT_KEY, storeInspectionKit } from '@/kitInspection/inspectionKit';
import type { InspectedKit } from '@/kitInspection/types';
import { readStoredJson } from '@/session/storage';
import type { MovementKit } from '@/movement/types';

export const SURGERY_ID_KEY = 'surgery-id';
export const SELECTED_KITS_KEY = 'selected-kits';
export const CHECKED_KITS_KEY = 'checked-kits';

export { INSPECTION_KIT_KEY };

export type RoomFlow = { selected: MovementKit[]; checked: string[] };

// `selected-kits` and `checked-kits` hold one list per surgery, by the surgery's id, so that a
// room can work on two surgeries in turn without one wiping what was chosen or weighed for the other.
type PerSurgery = Record<string, unknown[]>;

function storedSurgeryId(): string | undefined {
  const value = readStoredJson(SURGERY_ID_KEY) ?? localStorage.getItem(SURGERY_ID_KEY);
  // eslint-disable-next-line @typescript-eslint/no-base-to-string -- the field holds text or a number
  return value === null || value === undefined || value === '' ? undefined : String(value);
}

// A bare list, as kept before the lists were held per surgery, belongs to the surgery under `surgery-id`.
function readPerSurgery(key: string): PerSurgery {
  const value = readStoredJson(key);
  if (Array.isArray(value)) {
    const owner = storedSurgeryId();
    return owner ? { [owner]: value } : {};
  }
  if (typeof value !== 'object' || value === null) return {};
  return Object.fromEntries(Object.entries(value).filter((entry): entry is [string, unknown[]] => Array.isArray(entry[1])));
}

function writePerSurgery(key: string, lists: PerSurgery): void {
  if (Object.keys(lists).length === 0) localStorage.removeItem(key);
  else localStorage.setItem(key, JSON.stringify(lists));
}

function isKit(value: unknown): value is MovementKit {
  return typeof value === 'object' && value !== null && 'id' in value;
}

// The chosen and weighed kits of one surgery; what other surgeries' flows hold never counts here.
export function readRoomFlow(surgeryId: number | string | undefined): RoomFlow {
  if (surgeryId === undefined) return { selected: [], checked: [] };
  const key = String(surgeryId);
  return {
    selected: (readPerSurgery(SELECTED_KITS_KEY)[key] ?? []).filter(isKit),
    checked: (readPerSurgery(CHECKED_KITS_KEY)[key] ?? []).map(String),
  };
}

export function roomFlowSurgeryId(): string | undefined {
  return storedSurgeryId();
}

// Choosing the kits again for the same surgery keeps what was already weighed for it.
export function chooseKits(surgeryId: number | string, selected: MovementKit[]): void {
  const key = String(surgeryId);
  const chosen = readPerSurgery(SELECTED_KITS_KEY);
  const checked = readPerSurgery(CHECKED_KITS_KEY);
  writePerSurgery(SELECTED_KITS_KEY, { ...chosen, [key]: selected });
  writePerSurgery(CHECKED_KITS_KEY, { ...checked, [key]: checked[key] ?? [] });
  localStorage.setItem(SURGERY_ID_KEY, key);
}

export function startKitInspection(surgeryId: number | string, kit: MovementKit): void {
  storeInspectionKit(kit as unknown as InspectedKit);
  localStorage.setItem(SURGERY_ID_KEY, String(surgeryId));
}

export function markKitWeighed(kitId: number | string, surgeryId: number | string | undefined = storedSurgeryId()): void {
  if (surgeryId === undefined) return;
  const key = String(surgeryId);
  const checked = readPerSurgery(CHECKED_KITS_KEY);
  const own = checked[key] ?? [];
  if (own.some((id) => String(id) === String(kitId))) return;
  writePerSurgery(CHECKED_KITS_KEY, { ...checked, [key]: [...own, kitId] });
}

// The end of a surgery forgets its own flow; another surgery's stays as it was.
export function clearRoomFlow(surgeryId: number | string): void {
  const key = String(surgeryId);
  const owner = storedSurgeryId();
  for (const listKey of [SELECTED_KITS_KEY, CHECKED_KITS_KEY]) {
    const lists = readPerSurgery(listKey);
    delete lists[key];
    writePerSurgery(listKey, lists);
  }
  if (owner === key) {
    localStorage.removeItem(SURGERY_ID_KEY);
    localStorage.removeItem(INSPECTION_KIT_KEY);
  }
}

// Used kits are the surgery's kits that were chosen and then weighed.
export function usedKitIds(flow: RoomFlow, surgeryKits: MovementKit[]): Set<string> {
  const chosen = new Set(flow.selected.map((kit) => String(kit.id)));
  const weighed = new Set(flow.checked);
  return new Set(surgeryKits.map((kit) => String(kit.id)).filter((id) => chosen.has(id) && weighed.has(id)));
}
