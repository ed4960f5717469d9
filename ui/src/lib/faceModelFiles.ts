import { readWeights, type NetworkWeights } from './faceNetworkFetch';
import type { NetworksMessage, WeightsMessage } from './faceWeightsWorker';

export { FACE_MODELS_URL, type NetworkWeights, type WeightGroup } from './faceNetworkFetch';

// The face networks' files under /models: per network a weight manifest and one weight file,
// fetched once per page load. They are started before the page script's other modules run, in a
// worker of their own where the page allows one, so they arrive and are decoded while the script
// starts instead of after it.

// The three networks, in the order the page loads them.
export const FACE_NETWORKS = ['ssd_mobilenetv1_model', 'face_landmark_68_model', 'face_recognition_model'] as const;
export type FaceNetwork = (typeof FACE_NETWORKS)[number];

function fetchOnThePage(): Promise<NetworkWeights>[] {
  return FACE_NETWORKS.map((network) => readWeights(network));
}

// Resolves each network's weights as the worker sends them; a worker that cannot start or fails
// leaves the networks it has not sent to the page itself.
function fetchInWorker(): Promise<NetworkWeights>[] {
  const worker = new Worker(new URL('./faceWeightsWorker.ts', import.meta.url), { type: 'module' });
  const settle = FACE_NETWORKS.map(() => ({}) as { resolve: (weights: NetworkWeights) => void; reject: (error: Error) => void });
  const weights = FACE_NETWORKS.map(
    (_, index) => new Promise<NetworkWeights>((resolve, reject) => (settle[index] = { resolve, reject })),
  );
  const pending = new Set(FACE_NETWORKS.map((_, index) => index));
  worker.onmessage = (event: MessageEvent<WeightsMessage>) => {
    const message = event.data;
    pending.delete(message.index);
    if ('error' in message) settle[message.index]!.reject(new Error(message.error));
    else settle[message.index]!.resolve(message.weights);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    worker.terminate();
    for (const index of pending) readWeights(FACE_NETWORKS[index]!).then(settle[index]!.resolve, settle[index]!.reject);
    pending.clear();
  };
  worker.postMessage({ networks: [...FACE_NETWORKS] } satisfies NetworksMessage);
  return weights;
}

function fetchAll(): Promise<NetworkWeights>[] {
  let weights: Promise<NetworkWeights>[];
  try {
    weights = typeof Worker === 'function' ? fetchInWorker() : fetchOnThePage();
  } catch {
    weights = fetchOnThePage();
  }
  // A failure is reported by the loader that takes the weights.
  for (const network of weights) network.catch(() => undefined);
  return weights;
}

let started: Promise<NetworkWeights>[] | undefined;

export function startFaceModelFetch(): void {
  started ??= fetchAll();
}

// The started fetches, once: the page keeps no second copy of the weights once they are loaded.
export function takeFaceModelWeights(): Promise<NetworkWeights>[] {
  const weights = started ?? fetchAll();
  started = undefined;
  return weights;
}
