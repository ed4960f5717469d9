// The one module that talks to the native host.
//
// In the kiosk window the host takes a call as {id, command, args} over its web view's message
// channel: WebKit's script message handler "kiosk" on Linux, the WebView2 web-message channel
// (window.chrome.webview) on Windows. It answers each call once by calling
// window.__kioskResolve(id, ok, value). So it is for the compiled-in page and for a development
// build's page from the development server (scripts/dev), whose origin that build's window takes
// as the page's own. Outside the window (browser tests) the same calls go to the development host
// as POST /ipc.

type Pending = { resolve: (value: unknown) => void; reject: (error: unknown) => void };
type Channel = { postMessage(message: unknown): void };

declare global {
  interface Window {
    webkit?: { messageHandlers?: { kiosk?: Channel } };
    chrome?: { webview?: Channel };
    __kioskResolve?: (id: number, ok: boolean, value: unknown) => void;
  }
}

const pending = new Map<number, Pending>();
let nextId = 1;

// The host's channel when the page runs in the kiosk window.
function nativeChannel(): Channel | undefined {
  return window.webkit?.messageHandlers?.kiosk ?? window.chrome?.webview;
}

if (typeof window !== 'undefined') {
  window.__kioskResolve = (id, ok, value) => {
    const call = pending.get(id);
    if (!call) return;
    pending.delete(id);
    if (ok) call.resolve(value);
    else call.reject(value);
  };
}

export async function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const channel = nativeChannel();
  if (channel) {
    const id = nextId++;
    return new Promise<T>((resolve, reject) => {
      pending.set(id, { resolve: resolve as (value: unknown) => void, reject });
      channel.postMessage({ id, command, args });
    });
  }
  const response = await fetch('/ipc', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ command, args }),
  });
  const answer = (await response.json()) as { ok: boolean; value?: unknown; error?: unknown };
  if (answer.ok) return answer.value as T;
  throw answer.error;
}
