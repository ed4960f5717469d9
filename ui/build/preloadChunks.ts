import type { Plugin } from 'vite';

type BundleChunk = { type: string; fileName: string; facadeModuleId?: string | null; isDynamicEntry?: boolean };

// The chunks of modules the page imports on demand but needs before its first screen.
export function chunksToPreload(bundle: Record<string, BundleChunk>, modules: string[]): string[] {
  const files: string[] = [];
  for (const module of modules) {
    const chunk = Object.values(bundle).find(
      (entry) => entry.type === 'chunk' && entry.isDynamicEntry && (entry.facadeModuleId ?? '').includes(module),
    );
    if (!chunk) throw new Error(`no on-demand chunk of ${module} to preload`);
    files.push(chunk.fileName);
  }
  return files;
}

// Links those chunks from the page document for preloading, so the browser fetches them alongside
// the page script rather than after it has run.
export function preloadChunks(modules: string[]): Plugin {
  return {
    name: 'kiosk-preload-chunks',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler: (_html, context) =>
        chunksToPreload(context.bundle ?? {}, modules).map((file) => ({
          tag: 'link',
          attrs: { rel: 'modulepreload', crossorigin: true, href: `/${file}` },
          injectTo: 'head',
        })),
    },
  };
}
