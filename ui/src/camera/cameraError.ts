import { cameraFailure } from './cameraFailure';

export const CAMERA_UNAVAILABLE = 'Câmera indisponível';

// The operator reads why in Portuguese; the browser's own words go to the console.
export function cameraErrorReason(error: unknown): string {
  console.error('Camera could not start:', error);
  return cameraFailure(error).reason;
}
