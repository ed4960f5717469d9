import { useEffect, useState } from 'react';
import { useLiveQuery } from 'dexie-react-hooks';
import { fetchKitsWithSurgeries, kitAvailability, type Availability } from './availability';
import { readPending } from './pendingReservations';
import type { PendingReservation } from './SurgeriesDatabase';

export const LOADING = 'loading' as const;
export type PendingState = PendingReservation | null | typeof LOADING;

// The reservation in progress, drawn again at every change of its stored record.
export function usePendingReservation(surgeryId?: string): PendingState {
  return useLiveQuery<PendingReservation | null, typeof LOADING>(
    async () => (await readPending(surgeryId)) ?? null,
    [surgeryId],
    LOADING,
  );
}

// The kits free around the pending dates, read again whenever the pending reservation changes.
// Undefined while the kits are read; FAILED when the read failed.
export const FAILED = 'failed' as const;
export type AvailabilityState = Availability | typeof FAILED | undefined;

export function useKitAvailability(pending: PendingState, hours: number, surgeryId?: string): AvailabilityState {
  const [availability, setAvailability] = useState<AvailabilityState>();
  const ready = pending !== LOADING && pending !== null && pending.startDate && pending.endDate;

  useEffect(() => {
    if (!ready) return;
    const dates = { startDate: pending.startDate!, endDate: pending.endDate!, kits: pending.kits };
    let live = true;
    fetchKitsWithSurgeries().then(
      (kits) => {
        if (live) setAvailability(kitAvailability(kits, dates, hours, surgeryId));
      },
      (error) => {
        console.error(error);
        if (live) setAvailability(FAILED);
      },
    );
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [pending, hours, surgeryId]);

  return ready ? availability : undefined;
}
