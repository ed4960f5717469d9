import { beforeEach, describe, expect, it, vi } from 'vitest';

const invoke = vi.fn();
vi.mock('@/lib/invoke', () => ({ invoke: (...args: unknown[]) => invoke(...args) }));
vi.mock('sonner', () => ({ toast: { error: vi.fn(), success: vi.fn() } }));
const { kitNames, moveKits } = await import('./moveKits');

type Input = { id: string; body?: Record<string, unknown> };

beforeEach(() => {
  invoke.mockReset();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

describe('moving several kits', () => {
  it('logs a kit only after its own move went through, and names the ones that failed', async () => {
    invoke.mockImplementation(async (_command: string, { input }: { input: Input }) => {
      if (input.id === '2' && input.body) throw 'Failed to fetch data from Strapi: 500';
      return { data: {} };
    });
    const logged: unknown[] = [];
    const kits = [
      { id: 1, name: 'Kit A' },
      { id: 2, name: 'Kit B' },
      { id: 3, name: 'Kit C' },
    ];
    const { stuck, unlogged } = await moveKits(
      kits,
      () => ({ status: 3, notify: [5] }),
      async (kit) => {
        logged.push(kit.id);
        return true;
      },
    );
    expect(stuck).toEqual([kits[1]]);
    expect(unlogged).toEqual([]);
    expect(logged.sort()).toEqual([1, 3]);
    expect(kitNames(stuck)).toBe('Kit B');
  });

  it('tells the kits whose entry was lost, and writes only the entry of kits that already moved', async () => {
    invoke.mockResolvedValue({ data: {} });
    const kits = [
      { id: 1, name: 'Kit A' },
      { id: 2, name: 'Kit B' },
    ];
    const earlier = { id: 3, name: null, barcode: 'KIT-C' };
    const log = vi.fn(async (kit: { id: number }) => kit.id !== 2);
    const { stuck, unlogged } = await moveKits(kits, () => ({ status: 3 }), log, [earlier]);
    expect(stuck).toEqual([]);
    expect(unlogged).toEqual([kits[1]]);
    expect(log.mock.calls.map(([kit]) => kit.id).sort()).toEqual([1, 2, 3]);
    // the kit that already moved is not saved again
    expect(invoke.mock.calls.map(([, args]) => args.input.id).sort()).toEqual(['1', '2']);
    expect(kitNames([earlier])).toBe('KIT-C');
  });
});
