import { invoke } from '@/lib/invoke';
import { createBody } from '@/lib/recordFlags';
import { KitLogCode, logKitEvent } from '@/kits';
import { getToken } from '@/session';
import { availabilityWindow, chosenKits, fetchKitsWithSurgeries, kitAvailability } from './availability';
import { dropPending } from './pendingReservations';
import { reservationBody } from './reservationRecords';
import type { PendingReservation } from '@/surgeries/SurgeriesDatabase';
import type { SurgeryKit, SurgeryRecord } from '@/surgeries/types';

export const SAVE_FAILED = 'Aconteceu uma falha ao agendar cirurgia. Tente novamente.';

// Saved, or not saved because these chosen kits are no longer free.
export type SaveOutcome = { saved: SurgeryRecord | undefined } | { taken: SurgeryKit[] };

// Reads the kits once more, as another kiosk may have booked a chosen one since the kits were offered: the
// surgery is saved with every chosen kit or not at all. Then forgets this reservation's local record (and no
// other) and logs the reservation on each kit without waiting.
export async function saveReservation(surgeryId: string | undefined, pending: PendingReservation, hours: number): Promise<SaveOutcome> {
  const dates = { startDate: pending.startDate!, endDate: pending.endDate! };
  const kits = await fetchKitsWithSurgeries(availabilityWindow(dates.startDate, dates.endDate, hours));
  const { available } = kitAvailability(kits, dates, hours, surgeryId);
  const { free, taken } = chosenKits(kits, available, pending.kits);
  if (taken.length > 0) return { taken };

  const fields = reservationBody(
    pending,
    free.map((kit) => kit.id),
  );
  const reply = await invoke<{ data?: SurgeryRecord }>('save', {
    input: {
      entity: 'surgeries',
      ...(surgeryId !== undefined ? { id: surgeryId } : {}),
      // A change leaves the flags as the other screens set them.
      body: surgeryId === undefined ? createBody('surgeries', fields) : fields,
    },
    token: getToken(),
  });
  await dropPending(pending.id);
  for (const kit of free) logKitEvent(kit, KitLogCode.Reservation, reply?.data);
  return { saved: reply?.data };
}
