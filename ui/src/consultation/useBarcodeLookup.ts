import { useEffect, useRef, useState } from 'react';
import { toast } from 'sonner';
import { QrReader } from '@/wizard/QrReader';
import { lookupByBarcode, type FoundRecord } from './lookupByBarcode';
import { QRCodeStep } from './QRCodeStep';

export const NOT_FOUND_MESSAGE = 'Nenhum registro encontrado com esse QR Code.';

// Looks every scanned code up; only the latest scan may change what is shown, so a slow
// lookup of an earlier code cannot replace the record of a later one.
export function useBarcodeLookup() {
  const qrCode = QrReader();
  const [qrCodeData, setQrCodeData] = useState<FoundRecord>();
  const latestScan = useRef(0);

  useEffect(() => {
    if (!qrCode) return;
    const scan = ++latestScan.current;
    lookupByBarcode(qrCode, () => scan === latestScan.current).then(
      (found) => {
        if (scan !== latestScan.current) return;
        if (found) setQrCodeData(found);
        else toast.error(NOT_FOUND_MESSAGE);
      },
      () => undefined,
    );
  }, [qrCode]);

  return { qrCode, qrCodeData, QRCodeStep };
}
