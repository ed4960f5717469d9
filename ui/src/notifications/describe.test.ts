import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { kitChangeNotification, reminderNotification } from './describe';
import type { KitLogRecord } from './records';

const zone = process.env.TZ;
beforeAll(() => {
  process.env.TZ = 'America/Sao_Paulo';
});
afterAll(() => {
  process.env.TZ = zone;
});

describe('reminder notification', () => {
  it('announces the start in the kiosk time zone and links the agenda at that day', () => {
    const now = new Date('2026-12-16T01:50:00Z');
    const surgery = {
      id: 42,
      name: 'Artroscopia de joelho',
      startDate: '2026-12-16T02:30:00.000Z', // 23:30 of the 15th in São Paulo
      notifyAt: '2026-12-16T01:50:00.000Z',
      surgeryType: { color: '#22c55e' },
    };
    expect(reminderNotification(surgery, now)).toEqual({
      id: 'surgery.42.2026-12-16T01:50:00.000Z',
      title: 'Lembrete de Cirurgia',
      description: 'Artroscopia de joelho irá iniciar às 23:30',
      redirect: '/schedule/42?date=2026-12-15',
      read: 0,
      createdAt: now,
      color: '#22c55e',
    });
  });
});

describe('kit-change notification', () => {
  const entry = (newData: KitLogRecord['newData']): KitLogRecord => ({
    id: 77,
    createdAt: '2026-12-15T12:00:00.000Z',
    kit: { name: 'Kit Ortopedia 3' },
    kitLogType: { code: 'location', color: '#3b82f6' },
    newData,
  });

  it.each([
    [
      'a location',
      { location: { name: 'Centro Cirúrgico A' }, status: { label: 'Em uso' } },
      'Kit Ortopedia 3 transferido para Centro Cirúrgico A',
    ],
    ['only a status', { status: { label: 'Disponível' } }, 'Kit Ortopedia 3 transferido para Disponível'],
    ['a location without a name', { location: { name: '' }, status: { label: 'Reservado' } }, 'Kit Ortopedia 3 transferido para Reservado'],
  ])('names the new place for %s', (_case, newData, description) => {
    const notification = kitChangeNotification(entry(newData));
    expect(notification).toMatchObject({ id: 'log.77', title: 'Alteração de Localidade', description, read: 0, color: '#3b82f6' });
    expect(notification?.createdAt).toEqual(new Date('2026-12-15T12:00:00.000Z'));
    expect(notification).not.toHaveProperty('redirect');
  });

  it.each([
    ['no new data (a save that changed nothing)', null],
    ['absent new data', undefined],
    ['new data without a location or a status', { location: null }],
  ])('announces nothing for %s', (_case, newData) => {
    expect(kitChangeNotification(entry(newData))).toBeUndefined();
  });
});
