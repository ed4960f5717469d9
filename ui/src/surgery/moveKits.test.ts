import { beforeEach, describe, expect, it, vi } from 'vitest';

const invoke = vi.fn();
vi.mock('@/lib/invoke', () => ({ invoke: (...args: unknown[]) => invoke(...args) }));
vi.mock('sonner', () => ({ toast: { error: vi.fn(), success: vi.fn() } }));
const { kitNames, moveKits } = await import('./moveKits');

type Input = { id: string; body?: Record<string, unknown> };

beforeEach(() => {
  invoke.mockReset();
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
    const stuck = await moveKits(kits, () => ({ status: 3, notify: [5] }), (kit) => logged.push(kit.id));
    expect(stuck).toEqual([kits[1]]);
    expect(logged.sort()).toEqual([1, 3]);
    expect(kitNames(stuck)).toBe('Kit B');
  });
});
