import { faceLibraryForDetection, tensorBackend } from '@/lib/faceLibrary';

export type DetectedFace = { score: number; descriptor: number[] };

// Each detection pass on the page's performance timeline, so a benchmark can time it; its detail
// also tells how long the pass waited for the backend to be ready.
export const FACE_PASS_MEASURE = 'kiosk:face-pass';

// The single most confident face of the frame, or nothing. Throws when the networks are not loaded.
export async function detectFace(input: HTMLVideoElement): Promise<DetectedFace | undefined> {
  const started = performance.now();
  const faceapi = await faceLibraryForDetection();
  const backendReady = performance.now();
  const options = new faceapi.SsdMobilenetv1Options({ minConfidence: 0.5, maxResults: 100 });
  const result = await faceapi.detectSingleFace(input, options).withFaceLandmarks().withFaceDescriptor();
  performance.measure(FACE_PASS_MEASURE, {
    start: started,
    detail: { face: Boolean(result), backend: tensorBackend(faceapi), backendWaitMs: backendReady - started },
  });
  if (!result) return undefined;
  return { score: result.detection.score, descriptor: Array.from(result.descriptor) };
}
