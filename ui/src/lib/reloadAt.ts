import { releaseLiveVideos } from './releaseCamera';

// Loads the page anew at a path: every state, timer and poller of the page ends with it. Its live
// cameras are released first, while the page still runs.
export function reloadAt(path: string, navigate: (path: string) => void = (to) => window.location.replace(to)): void {
  void releaseLiveVideos().finally(() => navigate(path));
}
