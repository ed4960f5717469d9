import { invoke } from '@/lib/invoke';
import { createBody } from '@/lib/recordFlags';
import { getKioskLocation } from '@/session/kioskSettings';
import type { AuthOutput } from '@/lib/records';

export type FaceHandOver = { descriptor: number[]; imageBase64: string };

// The settings keep the location as text; the native commands want a number.
function kioskLocation(): number {
  return Number(getKioskLocation());
}

export function authenticate(identifier: string, password: string): Promise<AuthOutput> {
  return invoke<AuthOutput>('authenticate', { input: { identifier, password, location: kioskLocation() } });
}

// After a failed login: whether the content service answers at all. Reading the config record, as the
// page's start does, tells a refused login from one that never reached the server without reading
// the native error text.
export async function serverAnswers(): Promise<boolean> {
  try {
    await invoke('get', { input: { entity: 'config' } });
    return true;
  } catch {
    return false;
  }
}

export function faceAuthenticate(descriptor: number[]): Promise<AuthOutput> {
  return invoke<AuthOutput>('face_authenticate', { input: { descriptor, location: kioskLocation() } });
}

// Registers the face of a user who has none yet, with the token of that user's password login.
export async function registerFace(pending: AuthOutput, face: FaceHandOver): Promise<AuthOutput> {
  const reply = await invoke<{ data: Record<string, unknown> }>('save', {
    input: {
      entity: 'user-medias',
      body: createBody('user-medias', { user: pending.user.id, photo: face.imageBase64, descriptor: face.descriptor }),
      params: 'populate=photo',
    },
    token: pending.jwt,
  });
  return { ...pending, user: { ...pending.user, user_media: { ...reply.data } } };
}

export function hasFace(output: AuthOutput): boolean {
  const media = output.user.user_media;
  return media !== null && media !== undefined && !(typeof media === 'object' && Object.keys(media).length === 0);
}
