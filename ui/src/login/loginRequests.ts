import { invoke } from '@/lib/invoke';
import { createBody } from '@/lib/recordFlags';
import { getKioskLocation } from '@/session/kioskSettings';
import type { AuthOutput } from '@/lib/records';
import { answerWithin, NoAnswerInTime } from './answerWithin';

export type FaceHandOver = { descriptor: number[]; imageBase64: string };

// The settings keep the location as text; the native commands want a number.
function kioskLocation(): number {
  return Number(getKioskLocation());
}

// The native stall limit (a minute, made for uploads) is far longer than an operator waits at the
// login: a service that hangs is told as one after these.
export const LOGIN_TIME_LIMIT_MS = 15_000;
export const SERVER_CHECK_TIME_LIMIT_MS = 5_000;

export function authenticate(identifier: string, password: string): Promise<AuthOutput> {
  return answerWithin(
    invoke<AuthOutput>('authenticate', { input: { identifier, password, location: kioskLocation() } }),
    LOGIN_TIME_LIMIT_MS,
  );
}

// After a failed login: whether the content service answers at all. Reading the config record, as the
// page's start does, tells a refused login from one that never reached the server without reading
// the native error text.
// A login that ran out of time already tells.
export async function serverAnswered(loginError: unknown): Promise<boolean> {
  if (loginError instanceof NoAnswerInTime) return false;
  try {
    await answerWithin(invoke('get', { input: { entity: 'config' } }), SERVER_CHECK_TIME_LIMIT_MS);
    return true;
  } catch {
    return false;
  }
}

export function faceAuthenticate(descriptor: number[]): Promise<AuthOutput> {
  return answerWithin(invoke<AuthOutput>('face_authenticate', { input: { descriptor, location: kioskLocation() } }), LOGIN_TIME_LIMIT_MS);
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
