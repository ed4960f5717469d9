import { useEffect, useState } from 'react';
import { toast } from 'sonner';
import type { SurgeryRecord } from './types';

export type SurgeryList = { surgeries: SurgeryRecord[]; loaded: boolean };

// Reads a surgery list when the screen opens (and when its key changes); a failed read is shown and leaves the list empty.
export function useSurgeryList(read: () => Promise<SurgeryRecord[]>, key: string): SurgeryList {
  const [list, setList] = useState<SurgeryList>({ surgeries: [], loaded: false });
  useEffect(() => {
    let current = true;
    read().then(
      (surgeries) => current && setList({ surgeries, loaded: true }),
      (error) => {
        console.error(error);
        if (!current) return;
        toast.error('Não foi possível carregar as cirurgias. Tente novamente.');
        setList({ surgeries: [], loaded: true });
      },
    );
    return () => {
      current = false;
    };
    // the key names what is read
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);
  return list;
}
