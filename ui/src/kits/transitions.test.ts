import { beforeEach, describe, expect, it, vi } from 'vitest';
import { toast } from 'sonner';
import { invoke } from '@/lib/invoke';
import { storeAuthUser } from '@/session/authStore';
import { sessionFixture } from '@/test/fixtures';
import { applyArrivalTransition } from './applyArrivalTransition';
import { applyKitTransition } from './applyKitTransition';
import { KitTransitions } from './transitions';
import { logKitEvent } from './logKitEvent';
import { type KitRef, type KitTransition } from './types';

vi.mock('@/lib/invoke', () => ({ invoke: vi.fn() }));
vi.mock('sonner', () => ({ toast: { success: vi.fn(), error: vi.fn() } }));

type Save = { body: unknown; params: string; code: string; notify?: number[] };

const statusLabels: Record<number, string> = { 1: 'Disponível', 3: 'Em transporte', 4: 'Esterilização', 5: 'Expurgo', 8: 'Inicial' };

function savesSent(): Save[] {
  return vi
    .mocked(invoke)
    .mock.calls.filter(([command]) => command === 'save')
    .map(([, args]) => {
      const input = (args as { input: { body: unknown; params: string; log: { code: string; notify?: number[] } } }).input;
      return {
        body: input.body,
        params: input.params,
        code: input.log.code,
        ...('notify' in input.log ? { notify: input.log.notify } : {}),
      };
    });
}

function kit(location?: number, status?: number): KitRef {
  return { id: 9, name: 'KIT A', ...(location ? { location: { id: location } } : {}), ...(status ? { status: { id: status } } : {}) };
}

beforeEach(() => {
  vi.mocked(invoke).mockReset();
  vi.mocked(toast.success).mockReset();
  vi.mocked(toast.error).mockReset();
  storeAuthUser(sessionFixture());
  vi.mocked(invoke).mockImplementation(async (command, args) => {
    const input = (args as { input: { entity: string; body?: Record<string, number> } }).input;
    if (command === 'get' && input.entity === 'locations')
      return { data: [{ id: 1 }, { id: 2 }, { id: 3 }, { id: 12 }], meta: { pagination: { pageCount: 1 } } };
    if (command === 'save' && input.body?.location !== undefined)
      return { data: { id: 9, location: { name: `Local ${input.body.location}` } } };
    if (command === 'save' && input.body?.status !== undefined)
      return { data: { id: 9, status: { label: statusLabels[input.body.status] } } };
    return { data: {} };
  });
});

describe('applyKitTransition', () => {
  const loc = (value: number, notify?: number[]): Save => ({
    body: { location: value },
    params: 'populate=location',
    code: 'location',
    ...(notify ? { notify } : {}),
  });
  const st = (value: number, notify?: number[]): Save => ({
    body: { status: value },
    params: 'populate=status',
    code: 'status',
    ...(notify ? { notify } : {}),
  });

  it.each<[string, KitRef, KitTransition, Save[]]>([
    ['Cleaning on a kit read without location and status', kit(), KitTransitions.Cleaning, [loc(1, [2]), st(8)]],
    ['Inspection from Cleaning', kit(1, 8), KitTransitions.Inspection, [loc(2, [3]), st(9)]],
    ['print tag: status only, no notify', kit(2, 9), KitTransitions.InspectionPrintTag, [st(4)]],
    ['clean area of room 7 on a reserved kit', kit(20, 7), KitTransitions.CleanArea(7), [st(3, [7])]],
    ['stock out to clean area 20', kit(3, 1), KitTransitions.StockOut(20), [loc(20, [20]), st(7)]],
    ['room entry', kit(20, 3), KitTransitions.SurgeryRoomKitEntry(7), [loc(7), st(2)]],
    // Already in Cleaning: the location save is skipped, so Cleaning hears of the kit through the status save.
    ['used kit already in Cleaning', kit(1, 2), KitTransitions.SurgeryRoomUsedKit, [st(5, [1])]],
    ['unused kit back to stock', kit(7, 2), KitTransitions.SurgeryRoomUnusedKit, [loc(3, [3]), st(6)]],
    ['kit already at place and status', kit(1, 8), KitTransitions.Cleaning, []],
  ])('%s', async (_name, subject, transition, expected) => {
    await expect(applyKitTransition(subject, transition)).resolves.toBe(true);
    expect(savesSent()).toEqual(expected);
  });

  it('stock entry notifies every location read, across pages', async () => {
    vi.mocked(invoke).mockImplementation(async (command, args) => {
      const input = (args as { input: { entity: string; params?: string } }).input;
      if (command === 'get') {
        const page = Number(new URLSearchParams(input.params).get('pagination[page]'));
        return { data: page === 1 ? [{ id: 1 }, { id: 2 }] : [{ id: 40 }], meta: { pagination: { pageCount: 2 } } };
      }
      return { data: {} };
    });
    await applyKitTransition(kit(20, 4), await KitTransitions.StockEntry());
    expect(savesSent()).toEqual([loc(3, [1, 2, 40]), st(1)]);
  });

  it('shows the new place and status, location first, label when there is no name', async () => {
    await applyKitTransition(kit(), KitTransitions.Cleaning);
    expect(vi.mocked(toast.success).mock.calls.map(([text]) => text)).toEqual([
      'Kit KIT A atribuído à Local 1',
      'Kit KIT A atribuído à Inicial',
    ]);
  });

  it.each([
    ['no name', { id: 9, barcode: '76656c6d00000009' }, 'Kit 76656c6d00000009 atribuído à Esterilização'],
    ['a blank name', { id: 9, name: '  ', barcode: '76656c6d00000009' }, 'Kit 76656c6d00000009 atribuído à Esterilização'],
    ['neither name nor code', { id: 9 }, 'Kit #9 atribuído à Esterilização'],
  ])('names a kit with %s by its code in the toast', async (_case, subject, text) => {
    await applyKitTransition(subject, KitTransitions.InspectionPrintTag);
    expect(toast.success).toHaveBeenCalledWith(text);
  });

  it('stops after a failed location save, with no success toast for the kit', async () => {
    const answer = vi.mocked(invoke).getMockImplementation()!;
    vi.mocked(invoke).mockImplementation(async (command, args) => {
      if (command === 'save' && (args as { input: { body?: { location?: number } } }).input.body?.location !== undefined)
        throw 'Failed to fetch data from Strapi: 500';
      return answer(command, args);
    });
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await expect(applyKitTransition(kit(3, 1), KitTransitions.SurgeryRoomUsedKit)).resolves.toBe(false);
    expect(savesSent()).toEqual([loc(1, [1])]);
    expect(toast.error).toHaveBeenCalledWith(expect.stringContaining('KIT A'));
    expect(toast.success).not.toHaveBeenCalled();
  });

  it('reports a failed status save', async () => {
    vi.mocked(invoke).mockImplementation(async (command) => {
      if (command === 'save') throw 'Failed to fetch data from Strapi: 500';
      return { data: {} };
    });
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await expect(applyKitTransition(kit(2, 9), KitTransitions.InspectionPrintTag)).resolves.toBe(false);
  });
});

describe('applyArrivalTransition', () => {
  it.each([
    [1, [{ location: 1 }, { status: 8 }]],
    [2, [{ location: 2 }, { status: 9 }]],
    [3, []],
    [5, []],
  ])('at location %s saves %j', async (location, bodies) => {
    const session = sessionFixture();
    session.user.location = { ...session.user.location, id: location };
    await applyArrivalTransition(kit(), session);
    expect(savesSent().map((save) => save.body)).toEqual(bodies);
  });

  // A kit back at inspection after its label: later moves compare with where the scan put it.
  it.each([
    ['moved', 2, true, kit(2, 9)],
    ['at a place that moves nothing', 3, true, kit(1, 4)],
    ['whose move failed', 2, false, kit(1, 4)],
  ])('resolves the kit as it stands once %s', async (_case, location, saves, expected) => {
    if (!saves) vi.mocked(invoke).mockRejectedValue('save refused');
    const session = sessionFixture();
    session.user.location = { ...session.user.location, id: location };
    await expect(applyArrivalTransition(kit(1, 4), session)).resolves.toEqual(expected);
  });
});

describe('logKitEvent', () => {
  it('writes an entry without a body and does not wait', () => {
    logKitEvent({ id: 4 }, 'stock-entry');
    logKitEvent({ id: 4 }, 'checking', { weight: 5.2 });
    const inputs = vi.mocked(invoke).mock.calls.map(([, args]) => (args as { input: unknown }).input);
    expect(inputs).toEqual([
      { entity: 'kits', id: '4', log: { code: 'stock-entry' } },
      { entity: 'kits', id: '4', log: { code: 'checking', data: { weight: 5.2 } } },
    ]);
  });

  it('tells whether the entry was recorded, without rejecting', async () => {
    await expect(logKitEvent({ id: 4 }, 'stock-entry')).resolves.toBe(true);
    vi.mocked(invoke).mockRejectedValueOnce('Failed to fetch data from Strapi: 500');
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await expect(logKitEvent({ id: 4 }, 'stock-entry')).resolves.toBe(false);
    expect(errors).toHaveBeenCalledWith('Failed to fetch data from Strapi: 500');
  });
});
