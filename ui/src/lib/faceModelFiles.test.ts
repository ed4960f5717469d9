import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { NetworkWeights } from './faceNetworkFetch';
import type { WeightsInput } from './faceWeightsWorker';
import { WeightDecoder } from './weightDecoder';

// Each network's files as the page fetches them: a manifest of one weight and its 8 bytes.
const VALUES = [1.5, -2];
function fakeFetch(url: string) {
  const name = new URL(url).pathname.split('/').pop()!;
  if (name.endsWith('-weights_manifest.json')) {
    const network = name.replace('-weights_manifest.json', '');
    return Promise.resolve(
      Response.json([{ paths: [`${network}.bin`], weights: [{ name: `${network}/w`, shape: [2], dtype: 'float32' }] }]),
    );
  }
  return Promise.resolve(new Response(new Float32Array(VALUES).buffer));
}

type Behaviour = { sends: { index: number; weights?: NetworkWeights; error?: string }[]; thenFails: boolean };
let behaviour: Behaviour;

// A worker that answers as told once the page first writes to it, then fails or stays quiet.
class ScriptedWorker {
  onmessage: ((event: { data: unknown }) => void) | null = null;
  onerror: ((event: { preventDefault(): void }) => void) | null = null;
  private written = false;
  postMessage() {
    if (this.written) return;
    this.written = true;
    setTimeout(() => {
      for (const message of behaviour.sends) this.onmessage?.({ data: message });
      if (behaviour.thenFails) this.onerror?.({ preventDefault: () => undefined });
    });
  }
  terminate() {}
}

// A worker that decodes what the page hands it, as the real one does, and keeps the bytes it got.
const handed = new Map<number, number[]>();
class DecodingWorker {
  onmessage: ((event: { data: unknown }) => void) | null = null;
  onerror: ((event: { preventDefault(): void }) => void) | null = null;
  private decoders = new Map<number, WeightDecoder>();
  postMessage(input: WeightsInput) {
    if ('specs' in input) this.decoders.set(input.index, new WeightDecoder(input.specs));
    else if ('chunk' in input) {
      handed.set(input.index, [...(handed.get(input.index) ?? []), ...input.chunk]);
      this.decoders.get(input.index)!.push(input.chunk);
    } else {
      const decoded = this.decoders.get(input.index)!.finish();
      setTimeout(() => this.onmessage?.({ data: { index: input.index, weights: { decoded } } }));
    }
  }
  terminate() {}
}

function fetchCount(path: string) {
  return vi.mocked(fetch).mock.calls.filter(([url]) => new URL(url instanceof Request ? url.url : url).pathname === path).length;
}

const fromWorker: NetworkWeights = { decoded: [{ name: 'from-worker', shape: [1], dtype: 'float32', values: new Float32Array([7]) }] };

async function weights() {
  vi.resetModules();
  const files = await import('./faceModelFiles');
  files.startFaceModelFetch();
  return Promise.allSettled(files.takeFaceModelWeights());
}

function names(result: PromiseSettledResult<NetworkWeights>) {
  if (result.status === 'rejected') return `error: ${(result.reason as Error).message}`;
  const value = result.value;
  return 'decoded' in value ? value.decoded.map((weight) => `${weight.name}=${Array.from(weight.values).join(',')}`).join(' ') : 'file';
}

beforeEach(() => {
  vi.stubGlobal('fetch', vi.fn(fakeFetch));
  vi.stubGlobal('Worker', ScriptedWorker);
});
afterEach(() => vi.unstubAllGlobals());

describe('face network weights', () => {
  it('are fetched once by the page and decoded by the worker from the bytes the page hands it', async () => {
    vi.stubGlobal('Worker', DecodingWorker);
    handed.clear();
    expect((await weights()).map(names)).toEqual([
      'ssd_mobilenetv1_model/w=1.5,-2',
      'face_landmark_68_model/w=1.5,-2',
      'face_recognition_model/w=1.5,-2',
    ]);
    const file = Array.from(new Uint8Array(new Float32Array(VALUES).buffer));
    expect([...handed.entries()].sort(([a], [b]) => a - b)).toEqual([
      [0, file],
      [1, file],
      [2, file],
    ]);
    expect(fetch).toHaveBeenCalledTimes(6);
  });

  it('are fetched and decoded on the page when the worker fails at its start', async () => {
    behaviour = { sends: [], thenFails: true };
    expect((await weights()).map(names)).toEqual([
      'ssd_mobilenetv1_model/w=1.5,-2',
      'face_landmark_68_model/w=1.5,-2',
      'face_recognition_model/w=1.5,-2',
    ]);
  });

  it('keep what the worker sent before it failed and fetch only the rest again on the page', async () => {
    behaviour = { sends: [{ index: 1, weights: fromWorker }], thenFails: true };
    const results = await weights();
    expect(results.map(names)).toEqual(['ssd_mobilenetv1_model/w=1.5,-2', 'from-worker=7', 'face_recognition_model/w=1.5,-2']);
    expect(fetchCount('/models/face_landmark_68_model.bin')).toBe(1);
    expect(fetchCount('/models/ssd_mobilenetv1_model.bin')).toBe(2);
  });

  it("carry the worker's error for a network whose files it could not read", async () => {
    behaviour = {
      sends: [
        { index: 0, weights: fromWorker },
        { index: 1, error: '/models/face_landmark_68_model.bin: 404 Not Found' },
        { index: 2, weights: fromWorker },
      ],
      thenFails: false,
    };
    expect((await weights()).map(names)).toEqual([
      'from-worker=7',
      'error: /models/face_landmark_68_model.bin: 404 Not Found',
      'from-worker=7',
    ]);
    // Each file once, by the page: nothing is fetched again while the worker answers.
    expect(fetch).toHaveBeenCalledTimes(6);
  });
});
