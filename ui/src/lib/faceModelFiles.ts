import { canDecodeWhileArriving, WeightDecoder, type DecodedWeight, type WeightSpec } from './weightDecoder';

// The face networks' files under /models: per network a weight manifest and one weight file,
// fetched once per page load. They are started before the page script's other modules run, so
// they arrive while the script starts instead of after it, and each weight file is decoded while
// it arrives.
export const FACE_MODELS_URL = '/models';

// The three networks, in the order the page loads them.
export const FACE_NETWORKS = ['ssd_mobilenetv1_model', 'face_landmark_68_model', 'face_recognition_model'] as const;
export type FaceNetwork = (typeof FACE_NETWORKS)[number];

// One group of a weight manifest; the build checks that each manifest holds one group with the
// network's single weight file.
export type WeightGroup = { paths: string[]; weights: WeightSpec[] };

// A network's weights decoded here, or its whole file for the tensor runtime's own decoder (a
// kind of weight this page does not decode, or no readable body).
export type NetworkWeights = { decoded: DecodedWeight[] } | { file: ArrayBuffer; specs: WeightSpec[] };

async function fetched(url: string): Promise<Response> {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
  return response;
}

async function readWeights(network: FaceNetwork): Promise<NetworkWeights> {
  const [manifest, response] = await Promise.all([
    fetched(`${FACE_MODELS_URL}/${network}-weights_manifest.json`).then((r) => r.json() as Promise<WeightGroup[]>),
    fetched(`${FACE_MODELS_URL}/${network}.bin`),
  ]);
  const specs = manifest.flatMap((group) => group.weights);
  if (!response.body || !canDecodeWhileArriving(specs)) return { file: await response.arrayBuffer(), specs };
  const decoder = new WeightDecoder(specs);
  const reader = response.body.getReader();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    decoder.push(value);
  }
  return { decoded: decoder.finish() };
}

let started: Promise<NetworkWeights>[] | undefined;

function fetchAll(): Promise<NetworkWeights>[] {
  return FACE_NETWORKS.map((network) => {
    const weights = readWeights(network);
    // A failure is reported by the loader that takes the weights.
    weights.catch(() => undefined);
    return weights;
  });
}

export function startFaceModelFetch(): void {
  started ??= fetchAll();
}

// The started fetches, once: the page keeps no second copy of the weights once they are loaded.
export function takeFaceModelWeights(): Promise<NetworkWeights>[] {
  const weights = started ?? fetchAll();
  started = undefined;
  return weights;
}
