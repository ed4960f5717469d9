import type { AvailabilityState, PendingState } from './useReservation';

export type ReservationStepProps = { id?: string; pending: PendingState; availability?: AvailabilityState; retryAvailability?: () => void };
