import type { Media, MediaFormat } from '@/lib/records';
import { STRAPI_URL } from './env';

export const PLACEHOLDER_IMAGE = '/placeholder.svg';

// A copy of the chosen format with its address made absolute on the backend; nothing when the format is missing.
export function mediaUrl(
  media: Media | null | undefined,
  format?: 'thumbnail' | 'small' | string,
  base: string = STRAPI_URL,
): MediaFormat | undefined {
  if (!media) return undefined;
  const taken = format === 'thumbnail' || format === 'small' ? media.formats?.[format] : media;
  if (!taken || typeof taken.url !== 'string') return undefined;
  return { ...taken, url: base + taken.url };
}
