import { useCallback, useEffect, useState } from 'react';
import type { SurgeryRecord } from './types';

// `failed`: the newest read failed, so an empty list means nothing; `retry` reads again.
export type SurgeryList = { surgeries: SurgeryRecord[]; loaded: boolean; failed: boolean; retry: () => void };

export const SURGERY_LIST_FAILED = 'As cirurgias não puderam ser lidas.';

// Reads a surgery list when the screen opens (and when its key changes, or on retry).
export function useSurgeryList(read: () => Promise<SurgeryRecord[]>, key: string): SurgeryList {
  const [list, setList] = useState<Omit<SurgeryList, 'retry'>>({ surgeries: [], loaded: false, failed: false });
  const [attempt, setAttempt] = useState(0);
  useEffect(() => {
    let current = true;
    setList((previous) => ({ ...previous, loaded: false, failed: false }));
    read().then(
      (surgeries) => current && setList({ surgeries, loaded: true, failed: false }),
      (error) => {
        console.error(error);
        if (current) setList({ surgeries: [], loaded: true, failed: true });
      },
    );
    return () => {
      current = false;
    };
    // the key names what is read
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key, attempt]);
  const retry = useCallback(() => setAttempt((count) => count + 1), []);
  return { ...list, retry };
}
