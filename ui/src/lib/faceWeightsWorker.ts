// Decodes the face networks' weights off the page's thread, while the page hands over the bytes
// as they arrive, so the decoding neither waits for the page script nor holds it up. Each
// network's weights go back as soon as they are decoded, their buffers handed over rather than
// copied.
import { WeightDecoder, type DecodedWeight, type WeightSpec } from './weightDecoder';

// Per network, by its position: its weights' descriptions, then the file's bytes in order, then its end.
export type WeightsInput = { index: number; specs: WeightSpec[] } | { index: number; chunk: Uint8Array } | { index: number; end: true };
export type WeightsMessage = { index: number; weights: { decoded: DecodedWeight[] } } | { index: number; error: string };

const scope = self as unknown as {
  postMessage(message: WeightsMessage, transfer: Transferable[]): void;
  onmessage: ((event: MessageEvent<WeightsInput>) => void) | null;
};

const decoders = new Map<number, WeightDecoder>();
const failed = new Set<number>();

function take(input: WeightsInput): void {
  if ('specs' in input) {
    decoders.set(input.index, new WeightDecoder(input.specs));
    return;
  }
  const decoder = decoders.get(input.index);
  if (!decoder) throw new Error('weight bytes came before their description');
  if ('chunk' in input) {
    decoder.push(input.chunk);
    return;
  }
  decoders.delete(input.index);
  const decoded = decoder.finish();
  scope.postMessage(
    { index: input.index, weights: { decoded } },
    decoded.map((weight) => weight.values.buffer as ArrayBuffer),
  );
}

scope.onmessage = ({ data: input }) => {
  if (failed.has(input.index)) return;
  try {
    take(input);
  } catch (error) {
    failed.add(input.index);
    decoders.delete(input.index);
    scope.postMessage({ index: input.index, error: error instanceof Error ? error.message : String(error) }, []);
  }
};
