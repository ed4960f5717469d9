import { faceLibraryForLoading } from './faceLibrary';

export const FACE_MODELS_URL = '/models';

// Loads the detector, landmark and descriptor networks; false when any of them fails.
export async function loadFaceModels(): Promise<boolean> {
  try {
    const faceapi = await faceLibraryForLoading();
    await Promise.all([
      faceapi.nets.ssdMobilenetv1.loadFromUri(FACE_MODELS_URL),
      faceapi.nets.faceLandmark68Net.loadFromUri(FACE_MODELS_URL),
      faceapi.nets.faceRecognitionNet.loadFromUri(FACE_MODELS_URL),
    ]);
    return true;
  } catch (error) {
    console.error('Error on loading models:', error);
    return false;
  }
}
