import * as faceapi from '@vladmandic/face-api';

export type DetectedFace = { score: number; descriptor: number[] };

const detectorOptions = () => new faceapi.SsdMobilenetv1Options({ minConfidence: 0.5, maxResults: 100 });

// The single most confident face of the frame, or nothing. Throws when the networks are not loaded.
export async function detectFace(input: HTMLVideoElement): Promise<DetectedFace | undefined> {
  const result = await faceapi.detectSingleFace(input, detectorOptions()).withFaceLandmarks().withFaceDescriptor();
  if (!result) return undefined;
  return { score: result.detection.score, descriptor: Array.from(result.descriptor) };
}
