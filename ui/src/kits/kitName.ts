import type { KitRef } from './types';

// How a kit is named to the operator: its name, or the code on its label when it has none.
export function kitName(kit: Pick<KitRef, 'id' | 'name' | 'barcode'>): string {
  const name = kit.name?.trim();
  if (name) return name;
  const code = kit.barcode?.trim();
  return code ? code : `#${kit.id}`;
}

export function kitNames(kits: Pick<KitRef, 'id' | 'name' | 'barcode'>[]): string {
  return kits.map(kitName).join(', ');
}
