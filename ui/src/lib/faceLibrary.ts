// The face library, with its tensor runtime over 1 MB of script, is a chunk of its own: the page
// links it for preloading, so it arrives alongside the page script instead of inside it.
import { detectionBackends, type TensorBackend } from './detectionBackends';
import { TENSOR_RUNTIME_URL } from './tensorRuntimeFiles';

export type FaceLibrary = typeof import('@vladmandic/face-api');

// The bundled runtime has these, though the library's types leave them out.
type TensorRuntime = {
  setBackend(name: TensorBackend): Promise<boolean>;
  getBackend(): string;
  setWasmPaths(prefix: string): void;
  env(): { set(flag: string, value: boolean): void };
};
const runtime = (faceapi: FaceLibrary) => faceapi.tf as unknown as TensorRuntime;

let loading: Promise<FaceLibrary> | undefined;

export function faceLibrary(): Promise<FaceLibrary> {
  loading ??= import('@vladmandic/face-api');
  // A failed fetch may be tried again by a later call.
  loading.catch(() => (loading = undefined));
  return loading;
}

// The networks are built on the plain-script backend: it needs no graphics context nor compiled
// code, so the first screen waits for neither. The backend that detects takes the weights over as
// it first uses them.
export async function faceLibraryForLoading(): Promise<FaceLibrary> {
  const faceapi = await faceLibrary();
  if (!detecting) await runtime(faceapi).setBackend('cpu');
  return faceapi;
}

let detecting: Promise<void> | undefined;
let warming: Promise<void> | undefined;

export async function faceLibraryForDetection(): Promise<FaceLibrary> {
  const faceapi = await faceLibrary();
  detecting ??= startDetectionBackend(faceapi);
  await detecting;
  return faceapi;
}

// While a screen that may detect a face is shown: the chosen backend is started (its compiled
// code fetched and compiled), so the user's first face does not wait for that. The networks
// themselves are not run ahead: their first run holds the page's thread for a moment, and the
// login screen is being typed into then. Runs once per page load, when the page is idle.
export function warmFaceDetection(): Promise<void> {
  warming ??= whenIdle()
    .then(async () => {
      await faceLibraryForDetection();
    })
    .catch(() => undefined);
  return warming;
}

function whenIdle(): Promise<void> {
  return new Promise((resolve) => {
    if (typeof requestIdleCallback === 'function') requestIdleCallback(() => resolve(), { timeout: 1000 });
    else setTimeout(resolve, 0);
  });
}

// The backend the networks run on now: "wasm", "webgl" or "cpu".
export function tensorBackend(faceapi: FaceLibrary): string {
  return runtime(faceapi).getBackend();
}

// The graphics renderer as WebGL reports it; nothing when the engine offers only a renderer with a
// major performance caveat (one that draws on the processor) or none at all.
function webglRenderer(): string | undefined {
  const canvas = document.createElement('canvas');
  const gl = canvas.getContext('webgl', { failIfMajorPerformanceCaveat: true });
  if (!gl) return undefined;
  const info = gl.getExtension('WEBGL_debug_renderer_info');
  const renderer = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
  gl.getExtension('WEBGL_lose_context')?.loseContext();
  return renderer;
}

async function startDetectionBackend(faceapi: FaceLibrary): Promise<void> {
  const tf = runtime(faceapi);
  try {
    tf.setWasmPaths(`${TENSOR_RUNTIME_URL}/`);
    // The threaded build needs a cross-origin isolated page, which this one is not.
    tf.env().set('WASM_HAS_MULTITHREAD_SUPPORT', false);
  } catch {
    // Already set by an earlier page state: the paths stay.
  }
  // The kiosk's window says so where its WebGL is drawn on the processor, as its engine hides the renderer's name.
  const onProcessor = (window as { kioskGraphics?: string }).kioskGraphics === 'processor';
  for (const backend of detectionBackends(onProcessor ? undefined : webglRenderer())) {
    if (await tf.setBackend(backend).catch(() => false)) return;
  }
}
