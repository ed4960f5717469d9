import fs from 'node:fs';
import { fileURLToPath } from 'node:url';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { webpStill } from './faceStill';

// The encoder fetches its compiled code next to its script, as the page serves it; here that is
// the package's own file.
beforeAll(() => {
  vi.stubGlobal(
    'fetch',
    async (url: string | URL) => new Response(fs.readFileSync(fileURLToPath(url)), { headers: { 'Content-Type': 'application/wasm' } }),
  );
  return () => vi.unstubAllGlobals();
});

// A 4x3 picture: red on the left half, blue on the right.
function pixels() {
  const width = 4;
  const height = 3;
  const data = new Uint8ClampedArray(width * height * 4);
  for (let i = 0; i < width * height; i++) data.set(i % width < 2 ? [255, 0, 0, 255] : [0, 0, 255, 255], i * 4);
  return { data, width, height };
}

function decoded(url: string) {
  const [head, body] = url.split(',');
  return { head, bytes: Uint8Array.from(atob(body), (c) => c.charCodeAt(0)) };
}

const ascii = (bytes: Uint8Array, from: number, to: number) => String.fromCharCode(...bytes.subarray(from, to));

describe('face photo still', () => {
  it('keeps the browser own WebP answer and asks for it at quality 0.92', async () => {
    const answer = 'data:image/webp;base64,UklGRhoAAABXRUJQ';
    const toDataURL = vi.fn(() => answer);
    const readPixels = vi.fn(pixels);
    await expect(webpStill({ toDataURL, pixels: readPixels })).resolves.toBe(answer);
    expect(toDataURL).toHaveBeenCalledWith('image/webp', 0.92);
    expect(readPixels).not.toHaveBeenCalled();
  });

  it.each([
    ['PNG', 'data:image/png;base64,iVBORw0KGgo='],
    ['an empty picture', 'data:,'],
  ])('encodes the pixels as WebP when the browser answers %s', async (_, answer) => {
    const url = await webpStill({ toDataURL: () => answer, pixels });
    const { head, bytes } = decoded(url);
    expect(head).toBe('data:image/webp;base64');
    expect(ascii(bytes, 0, 4)).toBe('RIFF');
    expect(ascii(bytes, 8, 12)).toBe('WEBP');
    // The RIFF size covers the whole file after its first 8 bytes.
    expect(new DataView(bytes.buffer).getUint32(4, true)).toBe(bytes.length - 8);
  });
});
