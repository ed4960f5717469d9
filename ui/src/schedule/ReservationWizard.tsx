import { useState } from 'react';
import { StepFrame } from '@/wizard/StepFrame';
import { useBackendConfig } from '@/session';
import { ReservationSchedulingStep } from './ReservationSchedulingStep';
import { ReservationKitsStep } from './ReservationKitsStep';
import { ReservationSummaryStep } from './ReservationSummaryStep';
import { useKitAvailability, usePendingReservation } from './useReservation';

export function ReservationWizard({ id }: { id?: string }) {
  const config = useBackendConfig();
  const pending = usePendingReservation(id);
  const [attempt, setAttempt] = useState(0);
  const availability = useKitAvailability(pending, Number(config.kit_hours_availability ?? 0), id, attempt);
  const step = { id, pending, availability, retryAvailability: () => setAttempt((count) => count + 1) };
  return (
    <StepFrame>
      <ReservationSchedulingStep {...step} />
      <ReservationKitsStep {...step} />
      <ReservationSummaryStep {...step} />
    </StepFrame>
  );
}
