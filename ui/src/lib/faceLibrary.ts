// The face library, with its tensor runtime over 1 MB of script, is a chunk of its own: the page
// links it for preloading, so it arrives alongside the page script instead of inside it.
export type FaceLibrary = typeof import('@vladmandic/face-api');

let loading: Promise<FaceLibrary> | undefined;

export function faceLibrary(): Promise<FaceLibrary> {
  loading ??= import('@vladmandic/face-api');
  // A failed fetch may be tried again by a later call.
  loading.catch(() => (loading = undefined));
  return loading;
}
