import fs from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { FACE_NETWORKS, type WeightGroup } from './faceModelFiles';
import { canDecodeWhileArriving, WeightDecoder, type WeightSpec } from './weightDecoder';

const modelDir = path.resolve(import.meta.dirname, '../../node_modules/@vladmandic/face-api/model');

function decodeInChunks(specs: WeightSpec[], file: Uint8Array, chunkSize: number) {
  const decoder = new WeightDecoder(specs);
  for (let at = 0; at < file.length; at += chunkSize) decoder.push(file.subarray(at, at + chunkSize));
  return decoder.finish();
}

// The first index at which the two differ (by type, length or value), or -1.
function firstDifference(actual: Float32Array | Int32Array, expected: Float32Array | Int32Array): number {
  if (actual.constructor !== expected.constructor || actual.length !== expected.length) return 0;
  for (let i = 0; i < actual.length; i++) if (!Object.is(actual[i], expected[i])) return i;
  return -1;
}

describe('WeightDecoder', () => {
  // Chunk sizes that split quantized runs and 4-byte values at every offset.
  it.each(FACE_NETWORKS.flatMap((network) => [8191, 1 << 30].map((chunk) => [network, chunk] as const)))(
    'gives every weight of %s the values the runtime decodes from the whole file (chunks of %i bytes)',
    async (network, chunkSize) => {
      const faceapi = await import('@vladmandic/face-api/dist/face-api.esm.js');
      await (faceapi.tf as unknown as { setBackend(name: string): Promise<boolean> }).setBackend('cpu');
      const manifest = JSON.parse(fs.readFileSync(path.join(modelDir, `${network}-weights_manifest.json`), 'utf8')) as WeightGroup[];
      const specs = manifest.flatMap((group) => group.weights);
      const file = new Uint8Array(fs.readFileSync(path.join(modelDir, `${network}.bin`)));
      expect(canDecodeWhileArriving(specs)).toBe(true);

      const decoded = decodeInChunks(specs, file, chunkSize);
      const expected = faceapi.tf.io.decodeWeights(file.slice().buffer, specs as never);
      expect(decoded.map((weight) => weight.name)).toEqual(Object.keys(expected));
      for (const weight of decoded) {
        const tensor = expected[weight.name];
        expect([weight.name, weight.dtype, weight.shape]).toEqual([weight.name, tensor.dtype, tensor.shape]);
        expect(firstDifference(weight.values, tensor.dataSync() as Float32Array | Int32Array), weight.name).toBe(-1);
      }
    },
    60_000,
  );

  const specs: WeightSpec[] = [
    { name: 'a', shape: [2], dtype: 'float32' },
    { name: 'b', shape: [3], dtype: 'int32', quantization: { dtype: 'uint8', scale: 0.5, min: -1 } },
  ];

  it('rounds quantized whole-number weights and copies plain ones', () => {
    const file = new Uint8Array([...new Uint8Array(new Float32Array([1.5, -2]).buffer), 0, 3, 10]);
    const [a, b] = decodeInChunks(specs, file, 3);
    expect(Array.from(a.values)).toEqual([1.5, -2]);
    expect(Array.from(b.values)).toEqual([-1, 1, 4]);
  });

  it.each([
    ['a file cut short', 10, /ended inside weight b/],
    ['a file longer than its manifest', 12, /1 bytes longer/],
  ])('refuses %s', (_, length, message) => {
    expect(() => decodeInChunks(specs, new Uint8Array(length), 4)).toThrow(message);
  });

  it.each([
    ['16-bit quantization', { name: 'c', shape: [1], dtype: 'float32', quantization: { dtype: 'uint16', scale: 1, min: 0 } }],
    ['half floats', { name: 'c', shape: [1], dtype: 'float32', quantization: { dtype: 'float16' } }],
    ['text weights', { name: 'c', shape: [1], dtype: 'string' }],
  ])('leaves %s to the runtime', (_, spec) => {
    expect(canDecodeWhileArriving([...specs, spec])).toBe(false);
    expect(() => new WeightDecoder([spec])).toThrow(/no decoding/);
  });
});
