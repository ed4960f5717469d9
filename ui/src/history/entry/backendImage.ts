import { STRAPI_URL } from '@/lib/env';

const IMAGE_PATH = /\.(jpe?g|png|gif|bmp|webp)$/i;

// The address of a picture the backend itself stores: a media object whose url is a path on the
// backend. Anything else (a text, a full address elsewhere, "//host/...") is not loaded.
export function backendImageUrl(value: unknown, base: string = STRAPI_URL): string | undefined {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return undefined;
  const url = (value as { url?: unknown }).url;
  if (typeof url !== 'string' || !url.startsWith('/') || url.startsWith('//')) return undefined;
  let resolved: URL;
  let origin: string;
  try {
    resolved = new URL(base + url);
    origin = new URL(base).origin;
  } catch {
    return undefined;
  }
  if (resolved.origin !== origin || !IMAGE_PATH.test(resolved.pathname)) return undefined;
  return resolved.href;
}
