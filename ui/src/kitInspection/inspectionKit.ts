import { readStoredJson } from '@/session/storage';
import type { InspectedKit } from './types';

export const INSPECTION_KIT_KEY = 'inspection-kit';

function isKit(value: unknown): value is InspectedKit {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const id = (value as { id?: unknown }).id;
  return typeof id === 'number' || (typeof id === 'string' && id !== '');
}

export function readInspectionKit(): InspectedKit | undefined {
  const value = readStoredJson(INSPECTION_KIT_KEY);
  return isKit(value) ? value : undefined;
}

export function storeInspectionKit(kit: InspectedKit): void {
  localStorage.setItem(INSPECTION_KIT_KEY, JSON.stringify(kit));
}
