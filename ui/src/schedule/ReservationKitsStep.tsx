import { toast } from 'sonner';
import { PickListStep, type PickRecord } from '@/wizard/PickListStep';
import { HeartbeatLoader } from '@/components/HeartbeatLoader';
import { ServerUnreachable } from '@/components/ServerUnreachable';
import { updatePending } from './pendingReservations';
import { FAILED, KITS_READ_FAILED, LOADING } from './useReservation';
import type { ReservationStepProps } from './stepProps';

// The summary saves the kits of the stored reservation: a choice not stored must not look saved.
export const KITS_NOT_STORED = 'Não foi possível guardar os kits escolhidos. Tente novamente.';

export function ReservationKitsStep({ id, pending, availability, retryAvailability }: ReservationStepProps) {
  if (pending === LOADING) return <HeartbeatLoader />;
  if (!pending || !pending.startDate || !pending.endDate) return null;
  if (availability === FAILED) return <ServerUnreachable detail={KITS_READ_FAILED} onRetry={() => retryAvailability?.()} />;
  if (!availability) return <HeartbeatLoader />;
  return (
    <PickListStep
      data={availability.available as PickRecord[]}
      targetInitData={availability.selected as PickRecord[]}
      nextstep={3}
      canGoBack
      onSubmit={(chosen) =>
        updatePending(id, pending, { kits: chosen.map((kit) => Number(kit.id)) }).then(
          () => true,
          (error: unknown) => {
            console.error(error);
            toast.error(KITS_NOT_STORED);
            return false;
          },
        )
      }
    />
  );
}
