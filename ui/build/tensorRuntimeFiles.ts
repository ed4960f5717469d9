import fs from 'node:fs';
import path from 'node:path';
import type { Plugin } from 'vite';
import { TENSOR_RUNTIME_FILES, TENSOR_RUNTIME_URL } from '../src/lib/tensorRuntimeFiles';

// The face library carries the tensor runtime's WebAssembly glue but not its compiled code: the
// single-thread builds (with and without SIMD) are served under /tfjs, from the package of the
// same version as the glue. The page is not cross-origin isolated, so the threaded build is never
// asked for and not shipped.
export function tensorRuntimeFiles(wasmDir: string): Plugin {
  const folder = TENSOR_RUNTIME_URL.replace(/^\//, '');
  return {
    name: 'kiosk-tensor-runtime-files',
    configureServer(server) {
      server.middlewares.use(TENSOR_RUNTIME_URL, (req, res, next) => {
        const name = decodeURIComponent((req.url ?? '').replace(/^\//, '').split('?')[0]);
        if (!(TENSOR_RUNTIME_FILES as readonly string[]).includes(name)) return next();
        res.setHeader('Content-Type', 'application/wasm');
        res.end(fs.readFileSync(path.join(wasmDir, name)));
      });
    },
    generateBundle() {
      for (const name of TENSOR_RUNTIME_FILES) {
        this.emitFile({ type: 'asset', fileName: `${folder}/${name}`, source: fs.readFileSync(path.join(wasmDir, name)) });
      }
    },
  };
}
