import fs from 'node:fs';
import path from 'node:path';
import type { Plugin } from 'vite';
import { FACE_NETWORKS } from '../src/lib/faceModelFiles';

export { FACE_NETWORKS };

// Each network's manifest and the weight files it names. The page fetches a network's one
// weight file by the network's name, before its manifest has arrived, so any other layout fails
// the build.
export function faceModelFiles(modelDir: string): string[] {
  const files: string[] = [];
  for (const network of FACE_NETWORKS) {
    const manifestName = `${network}-weights_manifest.json`;
    files.push(manifestName);
    const manifest = JSON.parse(fs.readFileSync(path.join(modelDir, manifestName), 'utf8')) as { paths: string[] }[];
    const paths = manifest.flatMap((group) => group.paths);
    if (manifest.length !== 1 || paths.length !== 1 || paths[0] !== `${network}.bin`) {
      throw new Error(`${manifestName}: expected one weight group in the file ${network}.bin, found ${JSON.stringify(paths)}`);
    }
    files.push(...paths);
  }
  return files;
}

// Serves /models in development and writes the same files into the build output.
export function faceModels(modelDir: string): Plugin {
  return {
    name: 'kiosk-face-models',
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
