import path from 'node:path';
import { expect } from 'vitest';
import type { Page } from 'playwright-core';
import { settingsFor, type Stack } from './harness';

export const CIRCUIT_SEED = path.join(import.meta.dirname, 'fixtures', 'circuit-seed.json');

export const USERS = {
  estoque: { identifier: 'estoque', password: 'estoque-senha', location: 3 },
  centro: { identifier: 'centro', password: 'centro-senha', location: 4 },
  sala: { identifier: 'sala', password: 'sala-senha', location: 5 },
} as const;

type User = (typeof USERS)[keyof typeof USERS];

// A signed-in kiosk of the user's place; `stored` adds local-storage entries (as JSON) before the page starts.
export async function openAs(
  stack: Stack,
  user: User,
  pathName: string,
  options: { department?: string; stored?: Record<string, unknown> } = {},
): Promise<Page> {
  const page = await stack.newPage();
  const authUser = await stack.login(user);
  await stack.seedStorage(page, { config: settingsFor(user.location, { department: options.department ?? '' }), authUser });
  if (options.stored) {
    await page.evaluate((entries) => {
      for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, JSON.stringify(value));
    }, options.stored);
  }
  await page.goto(stack.pageUrl + pathName);
  return page;
}

export { scanCode as scan } from './fixtures/codeReader';

async function read<T>(stack: Stack, entity: string, params: string, id?: string): Promise<T> {
  const answer = await stack.invoke('get', { input: { entity, params, ...(id ? { id } : {}) } });
  if (!answer.ok) throw new Error(`read of ${entity} failed: ${JSON.stringify(answer.error)}`);
  return (answer.value as { data: T }).data;
}

export type KitState = { location?: { id: number } | null; status?: { id: number } | null };

export async function kitState(stack: Stack, id: number): Promise<[number | undefined, number | undefined]> {
  const kit = await read<KitState>(stack, 'kits', 'populate=location,status', String(id));
  return [kit.location?.id, kit.status?.id];
}

export type LogEntry = {
  kitLogType?: { code: string } | null;
  newData?: Record<string, unknown> | null;
  notifyLocations?: unknown;
};

export async function kitLogs(stack: Stack, kitId: number): Promise<LogEntry[]> {
  return read<LogEntry[]>(
    stack,
    'kit-logs',
    `filters[kit][id][$eq]=${kitId}&populate=kitLogType,notifyLocations&sort=id:asc&pagination[pageSize]=100`,
  );
}

const idOf = (value: unknown) => (value && typeof value === 'object' ? Number((value as { id?: unknown }).id) : Number(value));

// One entry as the transitions write it: the code, the one field it set (or the event's own data) and the places told.
export function describeEntry(entry: LogEntry): string {
  const code = entry.kitLogType?.code ?? '?';
  const data = entry.newData ?? {};
  const places = Array.isArray(entry.notifyLocations) ? entry.notifyLocations.map(idOf) : [];
  const notify = places.length > 0 ? ` -> ${places.join(',')}` : '';
  if (code === 'location' || code === 'status') return `${code} ${idOf(data[code])}${notify}`;
  if (code === 'finished-surgery') return `${code} used=${String(data.used)}`;
  if (code === 'checking') return `${code} ${String(data.status)}`;
  if (code === 'releasement') return `${code} room=${idOf(data.location)} department=${idOf(data.department)}`;
  return `${code}${notify}`;
}

export async function expectToast(page: Page, text: string | RegExp) {
  await expect
    .poll(() => page.locator('[data-sonner-toast]').allInnerTexts(), { timeout: 30_000 })
    .toContainEqual(expect.stringMatching(text));
}

export async function toastTexts(page: Page): Promise<string[]> {
  return page.locator('[data-sonner-toast]').allInnerTexts();
}

export async function failNext(stack: Stack, rule: { method?: string; path: string; status: number; count?: number }) {
  const response = await fetch(`${stack.serviceUrl}/__test/fail`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(rule),
  });
  if (!response.ok) throw new Error(`failure rule refused: ${response.status}`);
}

export async function clearFailures(stack: Stack) {
  await fetch(`${stack.serviceUrl}/__test/fail`, { method: 'DELETE' });
}
