// The face networks give the same descriptors on every tensor backend the page may choose, so a
// face registered on one signs in on another: the page's own face library and networks, as the
// page loaded them, describe each fixture on WebGL and on WebAssembly.
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startStack, type Stack } from './harness';
import { UI_DIR } from './binaries';
import { FACES } from './fixtures/signin/fakeCamera';

// The content service signs a face in under this distance to the registered one.
const SIGN_IN_DISTANCE = 0.5;
const SAME_FACE = SIGN_IN_DISTANCE / 10;
const DEMO_SEED = path.resolve(UI_DIR, '../backend/seed/demo.json');
const DEMO_FACES = path.resolve(UI_DIR, '../backend/seed/demo-faces');
const SAMPLE = path.join(UI_DIR, 'node_modules/@vladmandic/face-api/demo/sample1.jpg');

type Described = { backend: string; score: number; descriptor: number[] } | { backend: string; missing: true };

let stack: Stack;

beforeAll(async () => {
  stack = await startStack();
});
afterAll(async () => {
  await stack?.stop();
});

const dataUrl = (jpeg: Buffer) => `data:image/jpeg;base64,${jpeg.toString('base64')}`;
const distance = (a: number[], b: number[]) => Math.hypot(...a.map((value, index) => value - b[index]));

// The demo accounts' portraits with the descriptors registered for them, and the two people of
// the sign-in tests' camera.
function fixtures(): { name: string; photo: string; registered?: number[] }[] {
  const seed = JSON.parse(fs.readFileSync(DEMO_SEED, 'utf8')) as {
    records: { users: { id: number; username: string }[]; 'user-medias': { user: number; descriptor: number[] }[] };
  };
  const demo = seed.records['user-medias'].map((media) => {
    const username = seed.records.users.find((user) => user.id === media.user)!.username;
    return { name: username, photo: dataUrl(fs.readFileSync(path.join(DEMO_FACES, `${username}.jpg`))), registered: media.descriptor };
  });
  const crops = Object.entries(FACES).map(([name, geometry]) => ({
    name: `sample crop ${name}`,
    photo: dataUrl(execFileSync('convert', [SAMPLE, '-crop', geometry, '+repage', 'jpeg:-'])),
  }));
  return [...demo, ...crops];
}

describe('face descriptors on each tensor backend', () => {
  it('the runtime files are served as WebAssembly', async () => {
    for (const name of ['tfjs-backend-wasm-simd.wasm', 'tfjs-backend-wasm.wasm']) {
      const response = await fetch(`${stack.pageUrl}/tfjs/${name}`);
      expect(response.headers.get('content-type')).toBe('application/wasm');
      const bytes = new Uint8Array(await response.arrayBuffer());
      expect([...bytes.subarray(0, 4)]).toEqual([0, 0x61, 0x73, 0x6d]);
    }
  });

  it('WebAssembly and WebGL describe every fixture alike, and each demo face as registered', async () => {
    const cases = fixtures();
    const page = await stack.newPage();
    // A screen without face sign-in, where the page itself runs no network meanwhile.
    await page.goto(`${stack.pageUrl}/create-config`);
    await page.waitForFunction(() => performance.getEntriesByName('kiosk:models-loaded').length > 0);
    // The module the page runs, with the networks the page loaded at start. Imported from a text, as
    // the test runner rewrites an import written in a function.
    await page.evaluate(`(async () => {
      const link = document.querySelector('link[rel="modulepreload"][href*="face-api"]');
      if (!link) throw new Error('no face library chunk linked');
      window.__faceLibrary = await import(link.href);
    })()`);
    const described = await page.evaluate(
      async (photos) => {
        // eslint-disable-next-line @typescript-eslint/no-explicit-any
        const faceapi = (window as any).__faceLibrary;
        const tf = faceapi.tf;
        try {
          tf.setWasmPaths('/tfjs/');
        } catch {
          // The page already started the runtime with these paths.
        }
        tf.env().set('WASM_HAS_MULTITHREAD_SUPPORT', false);
        const options = new faceapi.SsdMobilenetv1Options({ minConfidence: 0.5, maxResults: 100 });
        const out: Record<string, Described[]> = {};
        for (const { name, photo } of photos) {
          const image = new Image();
          image.src = photo;
          await image.decode();
          out[name] = [];
          for (const backend of ['webgl', 'wasm']) {
            if (!(await tf.setBackend(backend))) throw new Error(`no ${backend} backend`);
            const result = await faceapi.detectSingleFace(image, options).withFaceLandmarks().withFaceDescriptor();
            out[name].push(
              result
                ? { backend: tf.getBackend(), score: result.detection.score, descriptor: Array.from(result.descriptor as Float32Array) }
                : { backend: tf.getBackend(), missing: true },
            );
          }
        }
        return out;
      },
      cases.map(({ name, photo }) => ({ name, photo })),
    );

    for (const { name, registered } of cases) {
      const [webgl, wasm] = described[name];
      expect([webgl.backend, wasm.backend], name).toEqual(['webgl', 'wasm']);
      if ('missing' in webgl || 'missing' in wasm) throw new Error(`${name}: no face found on ${JSON.stringify(described[name])}`);
      expect(wasm.descriptor, name).toHaveLength(128);
      expect(distance(webgl.descriptor, wasm.descriptor), name).toBeLessThan(SAME_FACE);
      expect(Math.abs(webgl.score - wasm.score), name).toBeLessThan(0.01);
      if (registered) expect(distance(wasm.descriptor, registered), name).toBeLessThan(SAME_FACE);
    }
    await page.close();
  }, 600_000);
});
