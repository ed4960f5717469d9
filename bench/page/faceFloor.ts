// The floor of the face figures: the page's face library alone in a bare page of the same origin,
// the three networks on the photo as a ready tensor, on the tensor runtime's WebAssembly backend
// with one thread or, in a cross-origin isolated page, with several.
import fs from 'node:fs';
import path from 'node:path';
import type { Page } from 'playwright-core';

const THREADED_WASM = path.resolve(
  import.meta.dirname,
  '../../ui/node_modules/@tensorflow/tfjs-backend-wasm/dist/tfjs-backend-wasm-threaded-simd.wasm',
);

export type FloorResult = { backend: string; threads: number; first: number; later: number[] };

// The face library as the page bundles it, served whole: the page's own chunk imports shared
// chunks that start the page itself, which would set up the tensor runtime beside the floor's.
const FACE_LIBRARY = path.resolve(import.meta.dirname, '../../ui/node_modules/@vladmandic/face-api/dist/face-api.esm.js');
const LIBRARY_PATH = '/__floor/face-api.esm.js';

export async function runFloor(page: Page, pageUrl: string, photo: string, passes: number, threads: boolean): Promise<FloorResult> {
  const isolation = { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' };
  await page.route(`${pageUrl}/__floor.html`, (route) =>
    route.fulfill({ contentType: 'text/html', headers: threads ? isolation : {}, body: '<!doctype html><title>floor</title>' }),
  );
  // The page does not ship the threaded build; the bare page gets it from the package.
  if (threads) {
    await page.route(`${pageUrl}/tfjs/tfjs-backend-wasm-threaded-simd.wasm`, (route) =>
      route.fulfill({ contentType: 'application/wasm', headers: isolation, body: fs.readFileSync(THREADED_WASM) }),
    );
  }
  await page.route(`${pageUrl}${LIBRARY_PATH}`, (route) =>
    route.fulfill({ contentType: 'text/javascript', headers: threads ? isolation : {}, body: fs.readFileSync(FACE_LIBRARY) }),
  );
  await page.goto(`${pageUrl}/__floor.html`);
  // From a text: the test runner rewrites an import written in a function.
  await page.evaluate(`import(${JSON.stringify(LIBRARY_PATH)}).then((library) => { window.__faceLibrary = library; })`);
  return page.evaluate(
    async ({ photo, passes, threads }) => {
      // eslint-disable-next-line @typescript-eslint/no-explicit-any
      const faceapi = (window as any).__faceLibrary;
      const tf = faceapi.tf;
      tf.setWasmPaths('/tfjs/');
      if (!threads) tf.env().set('WASM_HAS_MULTITHREAD_SUPPORT', false);
      else if (!crossOriginIsolated) throw new Error('the bare page is not cross-origin isolated');
      if (!(await tf.setBackend('wasm'))) throw new Error('no WebAssembly backend');
      await Promise.all(
        [faceapi.nets.ssdMobilenetv1, faceapi.nets.faceLandmark68Net, faceapi.nets.faceRecognitionNet].map((net) => net.loadFromUri('/models')),
      );
      const image = new Image();
      image.src = photo;
      await image.decode();
      const input = tf.browser.fromPixels(image);
      const options = new faceapi.SsdMobilenetv1Options({ minConfidence: 0.5, maxResults: 100 });
      const times: number[] = [];
      for (let pass = 0; pass < passes; pass++) {
        const started = performance.now();
        const result = await faceapi.detectSingleFace(input, options).withFaceLandmarks().withFaceDescriptor();
        if (!result) throw new Error('no face in the photo');
        times.push(performance.now() - started);
      }
      const threadCount = threads ? (typeof tf.getThreadsCount === 'function' ? tf.getThreadsCount() : navigator.hardwareConcurrency) : 1;
      return { backend: tf.getBackend() as string, threads: threadCount as number, first: times[0]!, later: times.slice(1) };
    },
    { photo, passes, threads },
  );
}
