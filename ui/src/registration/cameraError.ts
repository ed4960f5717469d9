export const CAMERA_UNAVAILABLE = 'Câmera indisponível';

// The browser's reason for refusing the camera, as the operator can pass it on.
export function cameraErrorReason(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error || (typeof error === 'object' && error !== null && 'name' in error)) {
    const { name, message } = error as { name?: string; message?: string };
    return [name, message].filter(Boolean).join(': ') || 'erro desconhecido';
  }
  return 'erro desconhecido';
}
