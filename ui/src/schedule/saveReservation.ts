import { invoke } from '@/lib/invoke';
import { KitLogCode, logKitEvent } from '@/kits';
import { getToken } from '@/session';
import { dropPending } from './pendingReservations';
import { reservationBody } from './reservationRecords';
import type { PendingReservation } from './SurgeriesDatabase';
import type { SurgeryKit, SurgeryRecord } from './types';

export const SAVE_FAILED = 'Aconteceu uma falha ao agendar cirurgia. Tente novamente.';

// Creates or updates the surgery, forgets this reservation's local record (and no other), then logs the
// reservation on each chosen kit without waiting.
export async function saveReservation(
  surgeryId: string | undefined,
  pending: PendingReservation,
  kits: SurgeryKit[],
): Promise<SurgeryRecord | undefined> {
  const reply = await invoke<{ data?: SurgeryRecord }>('save', {
    input: {
      entity: 'surgeries',
      ...(surgeryId !== undefined ? { id: surgeryId } : {}),
      body: reservationBody(
        pending,
        kits.map((kit) => kit.id),
      ),
    },
    token: getToken(),
  });
  await dropPending(pending.id);
  for (const kit of kits) logKitEvent(kit, KitLogCode.Reservation, reply?.data);
  return reply?.data;
}
