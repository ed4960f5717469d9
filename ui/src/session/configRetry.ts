// How the first read of the backend's config record is retried while it fails.

export const FIRST_RETRY_MS = 2_000;
export const LONGEST_RETRY_MS = 30_000;
// A read still unanswered after this long counts as failed (a later answer is still taken).
export const ATTEMPT_LIMIT_MS = 10_000;

// Wait before the next try after `failures` failed tries in a row: 2 s, doubling, at most 30 s.
export function retryDelayMs(failures: number): number {
  const doublings = Math.max(0, Math.floor(failures) - 1);
  return Math.min(LONGEST_RETRY_MS, FIRST_RETRY_MS * 2 ** Math.min(doublings, 30));
}

// 'refused': the service answered that the kiosk's key is not accepted; anything else
// (no connection, no answer, another status) is 'unreachable'.
export type ConfigFailure = 'unreachable' | 'refused';

// The gateway reports a non-success status as "...: 401 Unauthorized".
export function configFailureKind(error: unknown): ConfigFailure {
  const text = typeof error === 'string' ? error : error instanceof Error ? error.message : '';
  return /\b(401 Unauthorized|403 Forbidden)\b/.test(text) ? 'refused' : 'unreachable';
}
