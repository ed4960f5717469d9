// A live camera shown in a <video> must be taken down in one order: when its tracks stop, or its
// document goes, while the video still plays them, the web engine's video player can wait for the
// page's thread while that thread waits on the player to take the stream down, and the window
// stays frozen for good (seen with the settings' two previews and closing the face login). Paused
// first, the player lets go of the page's thread; then the stream is detached and stopped.
export async function releaseCameras(cameras: { video: HTMLVideoElement | null; stream: unknown }[]): Promise<void> {
  if (cameras.length === 0) return;
  for (const { video } of cameras) video?.pause();
  await nextTask();
  for (const { video, stream } of cameras) {
    if (video && video.srcObject !== null) video.srcObject = null;
    stopTracks(stream);
  }
  await nextTask();
}

// Every video of the page that shows a camera, released together.
export function releaseLiveVideos(): Promise<void> {
  const videos = [...document.querySelectorAll('video')].filter((video) => hasTracks(video.srcObject));
  return releaseCameras(videos.map((video) => ({ video, stream: video.srcObject })));
}

// A stream shown by no video (a permission asked for, a capture that came too late) only stops.
export function stopTracks(stream: unknown): void {
  if (hasTracks(stream)) stream.getTracks().forEach((track) => track.stop());
}

function hasTracks(source: unknown): source is MediaStream {
  return typeof source === 'object' && source !== null && typeof (source as MediaStream).getTracks === 'function';
}

function nextTask(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}
