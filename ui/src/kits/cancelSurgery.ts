import { invoke } from '@/lib/invoke';
import { getToken } from '@/session';

export const MIN_REASON_LENGTH = 10;
export const REASON_MESSAGE = 'Use no mínimo 10 caracteres para informar o motivo do cancelamento';

// Marks the surgery cancelled; its kits and their history are left alone.
export function cancelSurgery(surgeryId: number | string, cancellationReason: string): Promise<unknown> {
  return invoke('save', {
    input: { entity: 'surgeries', id: String(surgeryId), body: { isCancelled: true, cancellationReason } },
    token: getToken(),
  });
}
