// @vitest-environment jsdom
import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, it, vi } from 'vitest';

const info = vi.fn();
vi.mock('sonner', () => ({ toast: { info: (...args: unknown[]) => info(...args) } }));

const { addNotification } = await import('./addNotification');
const { notificationDb } = await import('./NotificationDatabase');

const reminder = {
  id: 'surgery.7.2026-12-15T13:07:00.000Z',
  title: 'Lembrete de Cirurgia',
  description: 'Artroscopia irá iniciar às 10:30',
  redirect: '/schedule/7?date=2026-12-15',
  read: 0 as const,
  createdAt: new Date('2026-12-15T13:07:10Z'),
};

describe('addNotification', () => {
  beforeEach(async () => {
    info.mockReset();
    await notificationDb.clearDatabase();
  });

  it('stores and toasts a notification once, however many polls find it', async () => {
    const results = [await addNotification(reminder), await addNotification({ ...reminder, description: 'changed' })];
    results.push(...(await Promise.all([addNotification(reminder), addNotification(reminder)])));
    expect(results).toEqual([true, false, false, false]);
    expect(info).toHaveBeenCalledTimes(1);
    expect(await notificationDb.notifications.toArray()).toEqual([reminder]);
  });

  it('lets two first sightings racing each other toast once', async () => {
    const results = await Promise.all([addNotification(reminder), addNotification(reminder), addNotification(reminder)]);
    expect(results.filter(Boolean)).toHaveLength(1);
    expect(info).toHaveBeenCalledTimes(1);
  });

  it('offers "Detalhes" for a redirect, for 5 s, and follows it', async () => {
    const navigate = vi.fn();
    await addNotification(reminder, navigate);
    const [text, options] = info.mock.calls[0];
    expect(text).toBe('Artroscopia irá iniciar às 10:30');
    expect(options.duration).toBe(5000);
    expect(options.action.label).toBe('Detalhes');
    options.action.onClick();
    expect(navigate).toHaveBeenCalledWith('/schedule/7?date=2026-12-15');
  });

  it('has no action without a redirect', async () => {
    await addNotification({ ...reminder, id: 'log.9', redirect: undefined });
    expect(info.mock.calls[0][1].action).toBeUndefined();
  });

  it('keeps a new id apart from a known one: a moved reminder is announced again', async () => {
    await addNotification(reminder);
    await addNotification({ ...reminder, id: 'surgery.7.2026-12-15T13:20:00.000Z' });
    expect(info).toHaveBeenCalledTimes(2);
  });
});
