// The face library, with its tensor runtime over 1 MB of script, is a chunk of its own: the page
// links it for preloading, so it arrives alongside the page script instead of inside it.
export type FaceLibrary = typeof import('@vladmandic/face-api');

// The bundled runtime has these, though the library's types leave them out.
type TensorBackends = { setBackend(name: 'cpu' | 'webgl'): Promise<boolean> };
const backends = (faceapi: FaceLibrary) => faceapi.tf as unknown as TensorBackends;

let loading: Promise<FaceLibrary> | undefined;

export function faceLibrary(): Promise<FaceLibrary> {
  loading ??= import('@vladmandic/face-api');
  // A failed fetch may be tried again by a later call.
  loading.catch(() => (loading = undefined));
  return loading;
}

// The networks are built on the plain-script backend: it needs no graphics context, which takes
// long to create where the graphics are drawn in software, so the first screen does not wait for
// one. The first detection switches to the graphics backend, which takes the weights over as it
// first uses them.
export async function faceLibraryForLoading(): Promise<FaceLibrary> {
  const faceapi = await faceLibrary();
  if (!detecting) await backends(faceapi).setBackend('cpu');
  return faceapi;
}

let detecting: Promise<void> | undefined;

export async function faceLibraryForDetection(): Promise<FaceLibrary> {
  const faceapi = await faceLibrary();
  detecting ??= useGraphicsBackend(faceapi);
  await detecting;
  return faceapi;
}

async function useGraphicsBackend(faceapi: FaceLibrary): Promise<void> {
  // Without a graphics context the networks run on the plain-script backend.
  const switched = await backends(faceapi).setBackend('webgl').catch(() => false);
  if (!switched) await backends(faceapi).setBackend('cpu');
}
