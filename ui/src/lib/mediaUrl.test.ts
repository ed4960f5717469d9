import { describe, expect, it } from 'vitest';
import { mediaUrl } from './mediaUrl';

const photo = {
  url: '/uploads/kit.png',
  name: 'kit.png',
  formats: { thumbnail: { url: '/uploads/thumbnail_kit.png' } },
};

describe('mediaUrl', () => {
  it.each([
    [photo, undefined, 'http://backend:1337/uploads/kit.png'],
    [photo, 'thumbnail', 'http://backend:1337/uploads/thumbnail_kit.png'],
    [photo, 'other', 'http://backend:1337/uploads/kit.png'],
    [photo, 'small', undefined],
    [null, undefined, undefined],
    [{ url: '/uploads/x.png', formats: null }, 'thumbnail', undefined],
  ])('%j with format %s', (media, format, expected) => {
    expect(mediaUrl(media, format, 'http://backend:1337')?.url).toBe(expected);
  });

  it('copies the record and leaves the original alone', () => {
    const result = mediaUrl(photo, undefined, 'http://b');
    expect(result).toMatchObject({ name: 'kit.png', url: 'http://b/uploads/kit.png' });
    expect(photo.url).toBe('/uploads/kit.png');
  });
});
