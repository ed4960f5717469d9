import { openWeights, readWeights, streamable, type NetworkWeights } from './faceNetworkFetch';
import type { WeightsInput, WeightsMessage } from './faceWeightsWorker';

export { FACE_MODELS_URL, type NetworkWeights, type WeightGroup } from './faceNetworkFetch';

// The face networks' files under /models: per network a weight manifest and one weight file,
// fetched once per page load. They are asked for before the page script proper is parsed, by the
// page itself: a worker's requests wait for the page's thread, which is then busy with the script.
// Where the page allows a worker, the bytes are handed to it as they arrive and decoded there, so
// the weights are ready soon after their last byte.

// The three networks, in the order the page loads them.
export const FACE_NETWORKS = ['ssd_mobilenetv1_model', 'face_landmark_68_model', 'face_recognition_model'] as const;
export type FaceNetwork = (typeof FACE_NETWORKS)[number];

function fetchOnThePage(): Promise<NetworkWeights>[] {
  return FACE_NETWORKS.map((network) => readWeights(network));
}

// Hands one network's weight file to the worker as it arrives; a file the worker cannot decode
// while it arrives is resolved here whole. Stops when the worker has failed.
async function relay(network: string, index: number, worker: Worker, workerFailed: () => boolean): Promise<NetworkWeights | undefined> {
  const opened = await openWeights(network);
  if (!streamable(opened)) return { file: await opened.response.arrayBuffer(), specs: opened.specs };
  const post = (input: WeightsInput, transfer: Transferable[] = []) => worker.postMessage(input, transfer);
  post({ index, specs: opened.specs });
  const reader = opened.response.body!.getReader();
  for (;;) {
    const { done, value } = await reader.read();
    if (workerFailed()) {
      void reader.cancel();
      return undefined;
    }
    if (done) break;
    post({ index, chunk: value }, [value.buffer]);
  }
  post({ index, end: true });
  return undefined;
}

// Resolves each network's weights as the worker sends them; a worker that cannot start or fails
// leaves the networks it has not sent to the page itself.
function fetchInWorker(): Promise<NetworkWeights>[] {
  const worker = new Worker(new URL('./faceWeightsWorker.ts', import.meta.url), { type: 'module' });
  const settle = FACE_NETWORKS.map(() => ({}) as { resolve: (weights: NetworkWeights) => void; reject: (error: Error) => void });
  const weights = FACE_NETWORKS.map((_, index) => new Promise<NetworkWeights>((resolve, reject) => (settle[index] = { resolve, reject })));
  const pending = new Set(FACE_NETWORKS.map((_, index) => index));
  let failed = false;
  const done = (index: number) => {
    pending.delete(index);
    if (pending.size === 0) worker.terminate();
  };
  worker.onmessage = (event: MessageEvent<WeightsMessage>) => {
    const message = event.data;
    if (!pending.has(message.index)) return;
    done(message.index);
    if ('error' in message) settle[message.index].reject(new Error(message.error));
    else settle[message.index].resolve(message.weights);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    failed = true;
    worker.terminate();
    for (const index of pending) readWeights(FACE_NETWORKS[index]).then(settle[index].resolve, settle[index].reject);
    pending.clear();
  };
  FACE_NETWORKS.forEach((network, index) => {
    relay(network, index, worker, () => failed).then(
      (whole) => {
        if (whole && pending.has(index)) {
          done(index);
          settle[index].resolve(whole);
        }
      },
      (error: Error) => {
        if (failed || !pending.has(index)) return;
        done(index);
        settle[index].reject(error);
      },
    );
  });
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
