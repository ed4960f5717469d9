// A live camera shown in a <video> must end while the page still runs: when a document goes with
// one still playing, the web engine's video player can wait for the page's thread while that
// thread waits on the player to take the stream down, and the window stays frozen on the old
// page (seen with the settings' two previews). Paused first, the player lets go of the page's
// thread; then its stream is detached and stopped.
async function releaseLiveVideos(): Promise<void> {
  const videos = [...document.querySelectorAll('video')].filter((video) => hasTracks(video.srcObject));
  if (videos.length === 0) return;
  for (const video of videos) video.pause();
  await nextTask();
  for (const video of videos) {
    const stream = video.srcObject;
    video.srcObject = null;
    if (hasTracks(stream)) stream.getTracks().forEach((track) => track.stop());
  }
  await nextTask();
}

function hasTracks(source: unknown): source is MediaStream {
  return typeof source === 'object' && source !== null && typeof (source as MediaStream).getTracks === 'function';
}

function nextTask(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

// Loads the page anew at a path: every state, timer and poller of the page ends with it.
export function reloadAt(path: string, navigate: (path: string) => void = (to) => window.location.replace(to)): void {
  void releaseLiveVideos().finally(() => navigate(path));
}
