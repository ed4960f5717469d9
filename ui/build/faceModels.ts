import fs from 'node:fs';
import path from 'node:path';
import type { Plugin } from 'vite';

// The three networks the page loads, as published in the face library's package.
export const FACE_NETWORKS = ['ssd_mobilenetv1_model', 'face_landmark_68_model', 'face_recognition_model'];

export function faceModelFiles(modelDir: string): string[] {
  const files: string[] = [];
  for (const network of FACE_NETWORKS) {
    const manifestName = `${network}-weights_manifest.json`;
    files.push(manifestName);
    const manifest = JSON.parse(fs.readFileSync(path.join(modelDir, manifestName), 'utf8')) as { paths: string[] }[];
    for (const group of manifest) files.push(...group.paths);
  }
  return files;
}

// Serves /models in development and writes the same files into the build output. The page
// document links every file for preloading: the networks are fetched alongside the page script,
// not after it has run, and the loader's own fetches take the preloaded answers.
export function faceModels(modelDir: string): Plugin {
  return {
    name: 'kiosk-face-models',
    transformIndexHtml: {
      order: 'post',
      handler: () =>
        faceModelFiles(modelDir).map((name) => ({
          tag: 'link',
          attrs: { rel: 'preload', as: 'fetch', crossorigin: 'anonymous', href: `/models/${name}` },
          injectTo: 'head' as const,
        })),
    },
    configureServer(server) {
      const allowed = new Set(faceModelFiles(modelDir));
      server.middlewares.use('/models', (req, res, next) => {
        const name = decodeURIComponent((req.url ?? '').replace(/^\//, '').split('?')[0]);
        if (!allowed.has(name)) return next();
        res.setHeader('Content-Type', name.endsWith('.json') ? 'application/json' : 'application/octet-stream');
        res.end(fs.readFileSync(path.join(modelDir, name)));
      });
    },
    generateBundle() {
      for (const name of faceModelFiles(modelDir)) {
        this.emitFile({ type: 'asset', fileName: `models/${name}`, source: fs.readFileSync(path.join(modelDir, name)) });
      }
    },
  };
}
