// The face networks' files under /models: per network a weight manifest and one weight file,
// fetched once per page load. They are started before the page script's other modules run, so
// they arrive while the script starts instead of after it.
export const FACE_MODELS_URL = '/models';

// The three networks, in the order the page loads them.
export const FACE_NETWORKS = ['ssd_mobilenetv1_model', 'face_landmark_68_model', 'face_recognition_model'] as const;
export type FaceNetwork = (typeof FACE_NETWORKS)[number];

// One group of a weight manifest; the build checks that each manifest holds one group with the
// network's single weight file.
export type WeightGroup = { paths: string[]; weights: { name: string; shape: number[]; dtype: string }[] };
export type FaceNetworkFiles = { manifest: Promise<WeightGroup[]>; weights: Promise<ArrayBuffer> };

async function fetched(url: string): Promise<Response> {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
  return response;
}

function fetchNetwork(network: FaceNetwork): FaceNetworkFiles {
  const files = {
    manifest: fetched(`${FACE_MODELS_URL}/${network}-weights_manifest.json`).then((r) => r.json() as Promise<WeightGroup[]>),
    weights: fetched(`${FACE_MODELS_URL}/${network}.bin`).then((r) => r.arrayBuffer()),
  };
  // A failure is reported by the loader that takes the files.
  files.manifest.catch(() => undefined);
  files.weights.catch(() => undefined);
  return files;
}

let started: FaceNetworkFiles[] | undefined;

export function startFaceModelFetch(): void {
  started ??= FACE_NETWORKS.map(fetchNetwork);
}

// The started fetches, once: the page keeps no second copy of the weights once they are loaded.
export function takeFaceModelFiles(): FaceNetworkFiles[] {
  const files = started ?? FACE_NETWORKS.map(fetchNetwork);
  started = undefined;
  return files;
}
