import { faceLibraryForDetection } from '@/lib/faceLibrary';

export type DetectedFace = { score: number; descriptor: number[] };

// The single most confident face of the frame, or nothing. Throws when the networks are not loaded.
export async function detectFace(input: HTMLVideoElement): Promise<DetectedFace | undefined> {
  const faceapi = await faceLibraryForDetection();
  const options = new faceapi.SsdMobilenetv1Options({ minConfidence: 0.5, maxResults: 100 });
  const result = await faceapi.detectSingleFace(input, options).withFaceLandmarks().withFaceDescriptor();
  if (!result) return undefined;
  return { score: result.detection.score, descriptor: Array.from(result.descriptor) };
}
