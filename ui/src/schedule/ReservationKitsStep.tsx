import { PickListStep, type PickRecord } from '@/wizard/PickListStep';
import { HeartbeatLoader } from '@/components/HeartbeatLoader';
import { ServerUnreachable } from '@/components/ServerUnreachable';
import { updatePending } from './pendingReservations';
import { FAILED, KITS_READ_FAILED, LOADING } from './useReservation';
import type { ReservationStepProps } from './stepProps';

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
      onSubmit={(chosen) => {
        void updatePending(id, pending, { kits: chosen.map((kit) => Number(kit.id)) });
      }}
    />
  );
}
