// The code accepted by the first step, until the kit has been created.
export const KIT_BARCODE_KEY = 'kit-barcode';

export function storedKitBarcode(): string | null {
  return localStorage.getItem(KIT_BARCODE_KEY);
}
