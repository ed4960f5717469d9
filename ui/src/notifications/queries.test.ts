import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { UserLocation } from '@/lib/records';

const invoke = vi.fn();
vi.mock('@/lib/invoke', () => ({ invoke: (...args: unknown[]) => invoke(...args) }));

const { fetchKitChanges, fetchReminders, kitChangeParams, reminderParams } = await import('./queries');

const stock: UserLocation = { id: 3, name: 'Estoque', module_role: { is_clean_area: false } };
const cleanArea: UserLocation = { id: 12, name: 'Área limpa', module_role: { is_clean_area: true } };
const room: UserLocation = { id: 20, name: 'Sala 1', module_role: { is_clean_area: false, is_surgery_room: true } };
const now = new Date('2026-12-15T13:07:42.321Z');

describe('reminder query', () => {
  it.each([
    ['stock asks for unchecked surgeries', stock, 'false'],
    ['a clean area asks for checked surgeries', cleanArea, 'true'],
  ])('%s, within the current minute', (_name, location, checked) => {
    expect(reminderParams(location, now)).toBe(
      'populate=surgeryType' +
        '&filters%5BisCancelled%5D%5B%24eq%5D=false' +
        `&filters%5BisChecked%5D%5B%24eq%5D=${checked}` +
        '&filters%5BnotifyAt%5D%5B%24gte%5D=2026-12-15T13%3A07%3A00.000Z' +
        '&filters%5BnotifyAt%5D%5B%24lte%5D=2026-12-15T13%3A07%3A59.999Z',
    );
  });

  beforeEach(() => invoke.mockReset());

  it('reads nothing for a location that is neither the stock nor a clean area', async () => {
    await expect(fetchReminders(room)).resolves.toEqual([]);
    expect(invoke).not.toHaveBeenCalled();
  });

  it('reads the surgeries collection for the stock', async () => {
    invoke.mockResolvedValue({ data: [{ id: 1 }] });
    await expect(fetchReminders(stock)).resolves.toEqual([{ id: 1 }]);
    expect(invoke).toHaveBeenCalledWith('get', {
      input: { entity: 'surgeries', params: expect.stringContaining('populate=surgeryType&') },
    });
  });
});

describe('kit-change query', () => {
  beforeEach(() => invoke.mockReset());

  it('names the location and repeats the type key once per type', () => {
    const types = [
      { id: 5, code: 'location' },
      { id: 4, code: 'status' },
    ];
    expect(kitChangeParams(room, types, now)).toBe(
      'populate=kit%2Clocation%2CkitLogType' +
        '&filters%5Bkit%5D%5B%24notNull%5D=true' +
        '&filters%5BnotifyLocations%5D%5B%24eq%5D=20' +
        '&filters%5BkitLogType%5D%5B%24in%5D=5' +
        '&filters%5BkitLogType%5D%5B%24in%5D=4' +
        '&filters%5BcreatedAt%5D%5B%24gte%5D=2026-12-14T13%3A07%3A42.321Z',
    );
  });

  it('reads nothing while the kit-log types are unknown', async () => {
    await expect(fetchKitChanges(stock, undefined)).resolves.toEqual([]);
    expect(invoke).not.toHaveBeenCalled();
  });
});
