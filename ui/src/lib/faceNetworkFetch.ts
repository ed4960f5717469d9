import { canDecodeWhileArriving, WeightDecoder, type DecodedWeight, type WeightSpec } from './weightDecoder';

export const FACE_MODELS_URL = '/models';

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

// A network's manifest and weight file, fetched at once; the weights are decoded while they arrive.
export async function readWeights(network: string): Promise<NetworkWeights> {
  // The page's own origin, from the page or from a worker of it.
  const base = new URL(`${FACE_MODELS_URL}/`, self.location.href).href;
  const [manifest, response] = await Promise.all([
    fetched(`${base}${network}-weights_manifest.json`).then((r) => r.json() as Promise<WeightGroup[]>),
    fetched(`${base}${network}.bin`),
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
