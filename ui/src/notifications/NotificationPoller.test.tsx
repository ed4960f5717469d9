import 'fake-indexeddb/auto';
import { act, render } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AuthOutput, UserLocation } from '@/lib/records';

const invoke = vi.fn();
vi.mock('@/lib/invoke', () => ({ invoke: (...args: unknown[]) => invoke(...args) }));
const info = vi.fn();
vi.mock('sonner', () => ({ toast: { info: (...args: unknown[]) => info(...args) } }));

// The interval is read when the module loads.
localStorage.setItem('config', JSON.stringify({ location: '3', notification_seconds: 2 }));
const { NotificationPoller } = await import('./NotificationPoller');
const { AuthProvider } = await import('@/session/AuthProvider');
const { notificationDb } = await import('./NotificationDatabase');

const stock: UserLocation = { id: 3, name: 'Estoque', module_role: { is_clean_area: false, always_connected: true } };
const room: UserLocation = { id: 20, name: 'Sala 1', module_role: { is_clean_area: false, always_connected: true } };

const surgery = { id: 7, name: 'Artroscopia', startDate: '2026-12-15T13:30:00.000Z', notifyAt: '2026-12-15T13:07:00.000Z' };
const kitLogs = [
  { id: 1, createdAt: '2026-12-15T12:00:00.000Z', kit: { name: 'Kit A' }, newData: null },
  { id: 2, createdAt: '2026-12-15T12:01:00.000Z', kit: { name: 'Kit B' }, newData: { location: { name: 'Estoque' } } },
];

type Backend = { types?: boolean; failSurgeries?: boolean };

function answer({ types = true, failSurgeries = false }: Backend) {
  invoke.mockImplementation(async (_command: string, { input }: { input: { entity: string; params: string } }) => {
    if (input.entity === 'kit-log-types') {
      const code = input.params.split('=').pop();
      return { data: types ? [{ id: code === 'location' ? 5 : 4, code }] : [] };
    }
    if (input.entity === 'surgeries') {
      if (failSurgeries) throw 'Failed to fetch data from Strapi: 500';
      return { data: [surgery] };
    }
    if (input.entity === 'kit-logs') return { data: kitLogs };
    throw new Error(`unexpected ${input.entity}`);
  });
}

function signIn(location: UserLocation) {
  const session: AuthOutput = { jwt: 't', user: { id: 1, name: 'Ana', email: 'a@h', location } };
  localStorage.setItem('authUser', JSON.stringify(session));
  localStorage.setItem('config', JSON.stringify({ location: String(location.id), notification_seconds: 2 }));
}

const reads = (entity: string) => invoke.mock.calls.filter(([, args]) => args.input.entity === entity).length;

async function poll(seconds: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(seconds * 1000);
  });
}

function mount() {
  return render(
    <AuthProvider>
      <MemoryRouter>
        <NotificationPoller />
      </MemoryRouter>
    </AuthProvider>,
  );
}

describe('NotificationPoller', () => {
  beforeEach(async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
    invoke.mockReset();
    info.mockReset();
    await notificationDb.clearDatabase();
  });
  afterEach(() => vi.useRealTimers());

  it('polls both queries at the configured interval and announces each record once', async () => {
    signIn(stock);
    answer({});
    mount();
    await poll(0.1);
    expect(reads('surgeries')).toBe(1);
    await poll(2);
    await poll(2);
    expect(reads('surgeries')).toBe(3);
    expect(reads('kit-logs')).toBeGreaterThanOrEqual(2);
    expect(reads('kit-log-types')).toBe(2);
    // The entry whose save changed nothing is skipped without stopping the one after it.
    const texts = info.mock.calls.map(([text]) => text);
    expect(texts).toHaveLength(2);
    expect(texts).toEqual(
      expect.arrayContaining([expect.stringMatching(/^Artroscopia irá iniciar às \d\d:\d\d$/), 'Kit B transferido para Estoque']),
    );
    expect((await notificationDb.notifications.toArray()).map((n) => n.id).sort()).toEqual(['log.2', 'surgery.7.2026-12-15T13:07:00.000Z']);
  });

  it('reads no reminders away from the stock and the clean areas, but still the kit changes', async () => {
    signIn(room);
    answer({});
    mount();
    await poll(4.1);
    expect(reads('surgeries')).toBe(0);
    expect(reads('kit-logs')).toBeGreaterThan(0);
  });

  it('never reads kit changes when a kit-log type is missing', async () => {
    signIn(stock);
    answer({ types: false });
    mount();
    await poll(4.1);
    expect(reads('kit-logs')).toBe(0);
    expect(reads('kit-log-types')).toBe(2);
    expect(reads('surgeries')).toBe(3);
  });

  it('keeps polling after a failed read', async () => {
    signIn(stock);
    answer({ failSurgeries: true });
    mount();
    await poll(4.1);
    expect(reads('surgeries')).toBe(3);
    answer({});
    await poll(2);
    expect(info.mock.calls.some(([text]) => String(text).startsWith('Artroscopia irá iniciar às'))).toBe(true);
  });
});
