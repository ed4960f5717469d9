// Loads the page anew at a path: every state, timer and poller of the page ends with it.
export function reloadAt(path: string): void {
  window.location.replace(path);
}
