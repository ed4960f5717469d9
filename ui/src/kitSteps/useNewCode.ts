import { useEffect, useRef } from 'react';
import { QrReader } from '@/wizard';

// Calls `handle` once for each code the reader delivers, with the handler as it is at that moment.
export function useNewCode(handle: (code: string) => void) {
  const qrCode = QrReader();
  const latest = useRef(handle);
  latest.current = handle;
  useEffect(() => {
    if (qrCode) latest.current(qrCode);
  }, [qrCode]);
}
