// Reads a JSON value from local storage; a missing, empty or unreadable entry counts as absent.
export function readStoredJson(key: string): unknown {
  const text = localStorage.getItem(key);
  if (!text) return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}
