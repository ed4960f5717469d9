import { useEffect, useMemo, useState } from 'react';
import { useLiveQuery } from 'dexie-react-hooks';
import { availabilityWindow, fetchKitsWithSurgeries, kitAvailability } from './availability';
import { readPending } from './pendingReservations';
import type { PendingReservation } from '@/surgeries/SurgeriesDatabase';
import type { SurgeryKit } from '@/surgeries/types';

export const LOADING = 'loading' as const;
export type PendingState = PendingReservation | null | typeof LOADING;

// The reservation in progress, drawn again at every change of its stored record.
export function usePendingReservation(surgeryId?: string): PendingState {
  return useLiveQuery<PendingReservation | null, typeof LOADING>(async () => (await readPending(surgeryId)) ?? null, [surgeryId], LOADING);
}

// `kits`: every kit read; `available`: those free around the pending dates; `selected`: the free ones chosen.
export type Availability = { kits: SurgeryKit[]; available: SurgeryKit[]; selected: SurgeryKit[] };

// Undefined while the kits of the current dates are read; FAILED when that read failed.
export const FAILED = 'failed' as const;
export const KITS_READ_FAILED = 'Os kits não puderam ser lidos.';
export type AvailabilityState = Availability | typeof FAILED | undefined;

type KitRead = { key: string; result: Omit<Availability, 'selected'> | typeof FAILED };

// What the availability depends on besides the chosen kits.
function availabilityKey(startDate: Date, endDate: Date, hours: number, surgeryId?: string): string {
  return [startDate.getTime(), endDate.getTime(), hours, surgeryId ?? ''].join('/');
}

// The kits free around the pending dates, read again whenever the pending reservation changes. A read made for
// other dates is never handed out: until the read of the current dates answers, the kits are unknown.
// `attempt` counts the retries after a failed read: each one reads again.
export function useKitAvailability(pending: PendingState, hours: number, surgeryId?: string, attempt = 0): AvailabilityState {
  const [read, setRead] = useState<KitRead>();
  const dated = pending !== LOADING && pending !== null && pending.startDate && pending.endDate ? pending : undefined;
  const key = dated ? `${availabilityKey(dated.startDate!, dated.endDate!, hours, surgeryId)}#${attempt}` : undefined;
  const chosenKey = (dated?.kits ?? []).map(String).join(',');

  useEffect(() => {
    if (!dated || !key) return;
    const dates = { startDate: dated.startDate!, endDate: dated.endDate! };
    let live = true;
    fetchKitsWithSurgeries(availabilityWindow(dates.startDate, dates.endDate, hours)).then(
      (kits) => {
        if (live) setRead({ key, result: { kits, available: kitAvailability(kits, dates, hours, surgeryId).available } });
      },
      (error) => {
        console.error(error);
        if (live) setRead({ key, result: FAILED });
      },
    );
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [pending, hours, surgeryId, attempt]);

  return useMemo(() => {
    if (!key || read?.key !== key) return undefined;
    if (read.result === FAILED) return FAILED;
    const chosen = new Set(chosenKey.split(',').filter(Boolean));
    return { ...read.result, selected: read.result.available.filter((kit) => chosen.has(String(kit.id))) };
  }, [key, read, chosenKey]);
}
