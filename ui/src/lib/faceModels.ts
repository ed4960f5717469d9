import { faceLibraryForLoading } from './faceLibrary';
import { takeFaceModelFiles } from './faceModelFiles';

export { FACE_MODELS_URL } from './faceModelFiles';

// Loads the detector, landmark and descriptor networks from the fetched files; false when any
// of them fails.
export async function loadFaceModels(): Promise<boolean> {
  try {
    const files = takeFaceModelFiles();
    const faceapi = await faceLibraryForLoading();
    const nets = [faceapi.nets.ssdMobilenetv1, faceapi.nets.faceLandmark68Net, faceapi.nets.faceRecognitionNet];
    await Promise.all(
      nets.map(async (net, index) => {
        const [manifest, weights] = await Promise.all([files[index]!.manifest, files[index]!.weights]);
        const specs = manifest.flatMap((group) => group.weights) as Parameters<typeof faceapi.tf.io.decodeWeights>[1];
        net.loadFromWeightMap(faceapi.tf.io.decodeWeights(weights, specs));
      }),
    );
    return true;
  } catch (error) {
    console.error('Error on loading models:', error);
    return false;
  }
}
