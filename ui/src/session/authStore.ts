import type { AuthOutput } from '@/lib/records';
import { readStoredJson } from './storage';

export const AUTH_USER_KEY = 'authUser';

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// The header, menu, idle logout and poller read the session's location without a check,
// so only a login answer that carries it may become the session.
export function isValidAuthOutput(value: unknown): value is AuthOutput {
  if (!isObject(value) || typeof value.jwt !== 'string' || value.jwt === '') return false;
  const user = value.user;
  if (!isObject(user)) return false;
  const location = user.location;
  return isObject(location);
}

export function getAuthUser(): AuthOutput | undefined {
  const value = readStoredJson(AUTH_USER_KEY);
  return isValidAuthOutput(value) ? value : undefined;
}

export function getToken(): string | undefined {
  return getAuthUser()?.jwt;
}

export function storeAuthUser(value: AuthOutput | null | undefined): void {
  if (!value) return;
  localStorage.setItem(AUTH_USER_KEY, JSON.stringify(value));
}

export function clearAuthUser(): void {
  localStorage.removeItem(AUTH_USER_KEY);
}
