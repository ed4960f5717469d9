import { beforeEach, describe, expect, it, vi } from 'vitest';

const invoke = vi.fn();
vi.mock('@/lib/invoke', () => ({ invoke: (...args: unknown[]) => invoke(...args) }));
const toast = { error: vi.fn(), success: vi.fn(), warning: vi.fn() };
vi.mock('sonner', () => ({ toast }));
const { finishSurgery } = await import('./finishSurgery');
const { chooseKits, markKitWeighed, readRoomFlow, usedKitIds } = await import('./roomFlow');

type Input = {
  entity: string;
  id?: string;
  body?: Record<string, unknown>;
  params?: string;
  log?: { code: string; data?: Record<string, unknown> };
};

const room = { id: 5, name: 'Sala 1', department: { id: 1, name: 'Centro Norte' } };
// The saved surgery carries its room, and the room its department, only as far as the save's populate asks.
function savedSurgery(input: Input) {
  const populate = (new URLSearchParams(input.params).get('populate') ?? '').split(',');
  const { department, ...place } = room;
  const location = populate.includes('location.department') ? { ...place, department } : populate.includes('location') ? place : undefined;
  return { id: 9, name: 'Artroscopia', endedAt: input.body?.endedAt, location };
}
const inRoom = (id: number, name: string) => ({ id, name, location: { id: 5 }, status: { id: 2 } });
const surgery = { id: 9, name: 'Artroscopia', startDate: '2026-03-10T10:00:00.000Z', kits: [inRoom(1, 'Kit A'), inRoom(2, 'Kit B')] };

let failing: (input: Input) => boolean;
const calls = () => invoke.mock.calls.map(([, args]) => args.input as Input);
const kitSaves = () => calls().filter((input) => input.entity === 'kits' && input.body);
const events = () => calls().filter((input) => input.entity === 'kits' && !input.body);

beforeEach(() => {
  invoke.mockReset();
  Object.values(toast).forEach((fn) => fn.mockReset());
  failing = () => false;
  invoke.mockImplementation(async (_command: string, { input }: { input: Input }) => {
    if (failing(input)) throw 'Failed to fetch data from Strapi: 500';
    if (input.entity === 'surgeries') return { data: savedSurgery(input) };
    return { data: { id: Number(input.id) } };
  });
  chooseKits(9, [{ id: 1 }]);
  markKitWeighed(1);
});

const used = () => usedKitIds(readRoomFlow(9), surgery.kits);

describe('finishing a surgery', () => {
  it('sends used kits to cleaning and the others back to stock, then ends it and logs each kit', async () => {
    expect(await finishSurgery(surgery, used())).toBe(true);
    expect(kitSaves().map((input) => [input.id, input.body])).toEqual(
      expect.arrayContaining([
        ['1', { location: 1 }],
        ['1', { status: 5 }],
        ['2', { location: 3 }],
        ['2', { status: 6 }],
      ]),
    );
    // the surgery is ended only after every kit has left the room
    const end = calls().findIndex((input) => input.entity === 'surgeries');
    const moves = calls().flatMap((input, index) => (input.entity === 'kits' && input.body !== undefined ? [index] : []));
    const lastMove = Math.max(...moves);
    expect(lastMove).toBeLessThan(end);
    expect(events().map((input) => [input.id, input.log])).toEqual([
      [
        '1',
        {
          code: 'finished-surgery',
          data: expect.objectContaining({ id: 9, used: true, department: room.department, location: { id: 5, name: 'Sala 1' } }),
        },
      ],
      ['2', { code: 'finished-surgery', data: expect.objectContaining({ used: false }) }],
    ]);
    expect(localStorage.getItem('checked-kits')).toBeNull();
  });

  it.each([
    ['a kit cannot leave the room', (input: Input) => input.entity === 'kits' && input.id === '2' && 'location' in (input.body ?? {}), 0],
    ['the end cannot be saved', (input: Input) => input.entity === 'surgeries', 1],
  ])('keeps the surgery open, logs nothing and keeps the flow when %s', async (_case, fails, endSaves) => {
    failing = fails;
    expect(await finishSurgery(surgery, used())).toBe(false);
    expect(calls().filter((input) => input.entity === 'surgeries')).toHaveLength(endSaves);
    expect(events()).toEqual([]);
    expect(toast.error).toHaveBeenCalled();
    expect(toast.success).not.toHaveBeenCalledWith(expect.stringMatching(/finaliz/i));
    expect(readRoomFlow(9).checked).toEqual(['1']);
  });

  it('ends the surgery and names the kits whose end entry was not recorded', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    failing = (input) => input.entity === 'kits' && input.id === '2' && input.log?.code === 'finished-surgery';
    expect(await finishSurgery(surgery, used())).toBe(true);
    expect(toast.error).toHaveBeenCalledWith('O fim da cirurgia não foi registrado no histórico de: Kit B.');
    expect(toast.error).toHaveBeenCalledTimes(1);
  });
});
