export type KioskType = { label: string; value: 'LITE' | 'FULL'; camerasQty: 1 | 2; hasBalance: boolean };

export const KIOSK_TYPES: readonly KioskType[] = [
  { label: 'KELTO LITE', value: 'LITE', camerasQty: 1, hasBalance: false },
  { label: 'KELTO FULL', value: 'FULL', camerasQty: 2, hasBalance: true },
];

export const DEFAULT_KIOSK_TYPE = 'LITE';

export function findKioskType(value: unknown): KioskType | undefined {
  return KIOSK_TYPES.find((type) => type.value === value);
}
