import { useCallback, useEffect, useState } from 'react';
import { readSurgery } from './surgeryReads';
import type { SurgeryRecord } from './types';

export type LoadedSurgery = {
  surgery: SurgeryRecord | undefined;
  failed: boolean;
  reload: () => Promise<SurgeryRecord | undefined>;
  replace: (surgery: SurgeryRecord) => void;
};

// The wizard's own surgery, read again whenever the route's id changes.
export function useSurgery(id: string | undefined, populate: string): LoadedSurgery {
  const [surgery, setSurgery] = useState<SurgeryRecord>();
  const [failed, setFailed] = useState(false);

  const reload = useCallback(async () => {
    if (!id) return undefined;
    try {
      const record = await readSurgery(id, populate);
      setSurgery(record);
      setFailed(!record);
      return record;
    } catch (error) {
      console.error(error);
      setFailed(true);
      return undefined;
    }
  }, [id, populate]);

  useEffect(() => {
    setSurgery(undefined);
    setFailed(false);
    void reload();
  }, [reload]);

  return { surgery, failed, reload, replace: setSurgery };
}
