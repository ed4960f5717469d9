import { faceLibraryForLoading, type FaceLibrary } from './faceLibrary';
import { takeFaceModelWeights, type NetworkWeights } from './faceModelFiles';
import { LIBRARY_MARK, WEIGHTS_MARK } from './startupMarks';

export { FACE_MODELS_URL } from './faceModelFiles';

type WeightMap = ReturnType<FaceLibrary['tf']['io']['decodeWeights']>;

function weightMap(faceapi: FaceLibrary, weights: NetworkWeights): WeightMap {
  if ('file' in weights) {
    return faceapi.tf.io.decodeWeights(weights.file, weights.specs as Parameters<typeof faceapi.tf.io.decodeWeights>[1]);
  }
  const map: WeightMap = {};
  for (const weight of weights.decoded) map[weight.name] = faceapi.tf.tensor(weight.values, weight.shape, weight.dtype);
  return map;
}

// Loads the detector, landmark and descriptor networks from the fetched weights; false when any
// of them fails.
export async function loadFaceModels(): Promise<boolean> {
  try {
    const weights = takeFaceModelWeights();
    void Promise.all(weights).then(
      () => performance.mark(WEIGHTS_MARK),
      () => undefined,
    );
    const faceapi = await faceLibraryForLoading();
    performance.mark(LIBRARY_MARK);
    const nets = [faceapi.nets.ssdMobilenetv1, faceapi.nets.faceLandmark68Net, faceapi.nets.faceRecognitionNet];
    await Promise.all(nets.map(async (net, index) => net.loadFromWeightMap(weightMap(faceapi, await weights[index]))));
    return true;
  } catch (error) {
    console.error('Error on loading models:', error);
    return false;
  }
}
