import { useCallback, useEffect, useRef, useState } from 'react';
import { readSurgery } from './surgeryReads';
import type { SurgeryRecord } from './types';

export type LoadedSurgery = {
  surgery: SurgeryRecord | undefined;
  failed: boolean;
  reload: () => Promise<SurgeryRecord | undefined>;
  replace: (surgery: SurgeryRecord) => void;
};

// The wizard's own surgery, read again whenever the route's id changes. A read again after a step's
// save that fails (a service gone) keeps the surgery shown: the wizard stays as it was, to try again.
export function useSurgery(id: string | undefined, populate: string): LoadedSurgery {
  const [surgery, setSurgery] = useState<SurgeryRecord>();
  const [failed, setFailed] = useState(false);
  const shown = useRef<SurgeryRecord | undefined>(undefined);

  const show = useCallback((record: SurgeryRecord | undefined) => {
    shown.current = record;
    setSurgery(record);
  }, []);

  const reload = useCallback(async () => {
    if (!id) return undefined;
    try {
      const record = await readSurgery(id, populate);
      show(record);
      setFailed(!record);
      return record;
    } catch (error) {
      console.error(error);
      if (!shown.current) setFailed(true);
      return undefined;
    }
  }, [id, populate, show]);

  useEffect(() => {
    show(undefined);
    setFailed(false);
    void reload();
  }, [reload, show]);

  return { surgery, failed, reload, replace: show };
}
