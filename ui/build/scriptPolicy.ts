import type { Plugin } from 'vite';

// The page runs only scripts of its own origin: nothing inline, nothing injected, no plugins.
// The page can call the host's commands, so a script slipped into it must never run. WebAssembly
// may be compiled (the face networks run on it), but no text may be evaluated as script.
export const PAGE_SCRIPT_POLICY = "script-src 'self' 'wasm-unsafe-eval'; object-src 'none'; base-uri 'none'";

// Only on the built page: the development server injects inline scripts of its own.
export function scriptPolicy(): Plugin {
  return {
    name: 'kiosk-script-policy',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler: () => [
        { tag: 'meta', attrs: { 'http-equiv': 'Content-Security-Policy', content: PAGE_SCRIPT_POLICY }, injectTo: 'head-prepend' },
      ],
    },
  };
}
