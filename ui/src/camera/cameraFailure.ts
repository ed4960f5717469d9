// Why a camera could not start, in words for the person at the kiosk.
const REASONS: Record<string, string> = {
  NotFoundError: 'Nenhuma câmera foi encontrada neste kelto.',
  OverconstrainedError: 'Nenhuma câmera foi encontrada neste kelto.',
  NotAllowedError: 'O acesso à câmera foi negado.',
  SecurityError: 'O acesso à câmera foi negado.',
  NotReadableError: 'A câmera está em uso por outro programa ou não respondeu.',
  AbortError: 'A câmera está em uso por outro programa ou não respondeu.',
};
const OTHER = 'A câmera não pôde ser iniciada.';

export type CameraFailure = { reason: string; detail?: string };

export function cameraFailure(error: unknown): CameraFailure {
  const name = typeof error === 'object' && error !== null && 'name' in error ? String(error.name) : undefined;
  if (name && REASONS[name]) return { reason: REASONS[name], detail: name };
  const detail = name ?? (typeof error === 'string' && error ? error : undefined);
  return { reason: OTHER, detail };
}
