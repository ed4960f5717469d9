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

export type OpenedWeights = { specs: WeightSpec[]; response: Response };

// A network's manifest and weight file, fetched at once; the weight file's body is left unread.
export async function openWeights(network: string): Promise<OpenedWeights> {
  // The page's own origin, from the page or from a worker of it.
  const base = new URL(`${FACE_MODELS_URL}/`, self.location.href).href;
  const [manifest, response] = await Promise.all([
    fetched(`${base}${network}-weights_manifest.json`).then((r) => r.json() as Promise<WeightGroup[]>),
    fetched(`${base}${network}.bin`),
  ]);
  return { specs: manifest.flatMap((group) => group.weights), response };
}

// Whether the weight file can be decoded while it arrives; otherwise the tensor runtime decodes it whole.
export function streamable({ specs, response }: OpenedWeights): boolean {
  return response.body !== null && canDecodeWhileArriving(specs);
}

// A network's weights, decoded here while they arrive.
export async function readWeights(network: string): Promise<NetworkWeights> {
  const opened = await openWeights(network);
  if (!streamable(opened)) return { file: await opened.response.arrayBuffer(), specs: opened.specs };
  const decoder = new WeightDecoder(opened.specs);
  const reader = opened.response.body!.getReader();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    decoder.push(value);
  }
  return { decoded: decoder.finish() };
}
