import { useCallback, useEffect, useRef, useState } from 'react';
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
  // The code whose lookup could not reach the server, to be tried again.
  const [failedCode, setFailedCode] = useState<string>();
  const [looking, setLooking] = useState(false);
  const latestScan = useRef(0);

  const look = useCallback((code: string) => {
    const scan = ++latestScan.current;
    setFailedCode(undefined);
    setLooking(true);
    lookupByBarcode(code, () => scan === latestScan.current).then(
      (found) => {
        if (scan !== latestScan.current) return;
        setLooking(false);
        if (found) setQrCodeData(found);
        else toast.error(NOT_FOUND_MESSAGE);
      },
      (error) => {
        if (scan !== latestScan.current) return;
        console.error(error);
        setLooking(false);
        setFailedCode(code);
      },
    );
  }, []);

  useEffect(() => {
    if (qrCode) look(qrCode);
  }, [qrCode, look]);

  const retry = useCallback(() => {
    if (failedCode) look(failedCode);
  }, [failedCode, look]);

  return { qrCode, qrCodeData, QRCodeStep, failedCode, looking, retry };
}
