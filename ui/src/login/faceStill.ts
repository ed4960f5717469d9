// The face photo is stored as WebP. Chromium's canvas answers WebP itself; WebKitGTK answers PNG
// to the same ask, so there the picture goes through a WebAssembly encoder, loaded only then.
const STILL_TYPE = 'image/webp';
const STILL_QUALITY = 0.92;

type Pixels = { data: Uint8ClampedArray; width: number; height: number };
type StillSource = { toDataURL(type: string, quality: number): string; pixels(): Pixels };

function base64(bytes: Uint8Array): string {
  let text = '';
  const chunk = 0x8000;
  for (let at = 0; at < bytes.length; at += chunk) text += String.fromCharCode(...bytes.subarray(at, at + chunk));
  return btoa(text);
}

export async function webpStill(source: StillSource): Promise<string> {
  const answer = source.toDataURL(STILL_TYPE, STILL_QUALITY);
  if (answer.startsWith(`data:${STILL_TYPE};`)) return answer;
  const { default: encode } = await import('@jsquash/webp/encode');
  const encoded = await encode(source.pixels() as ImageData, { quality: STILL_QUALITY * 100 });
  return `data:${STILL_TYPE};base64,${base64(new Uint8Array(encoded))}`;
}

export function canvasStill(canvas: HTMLCanvasElement): Promise<string> {
  return webpStill({
    toDataURL: (type, quality) => canvas.toDataURL(type, quality),
    pixels: () => {
      const context = canvas.getContext('2d');
      if (!context) throw new Error('the still canvas has no 2D context');
      return context.getImageData(0, 0, canvas.width, canvas.height);
    },
  });
}
