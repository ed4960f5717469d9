import { beforeEach, describe, expect, it, vi } from 'vitest';

const invoke = vi.fn();
vi.mock('@/lib/invoke', () => ({ invoke: (...args: unknown[]) => invoke(...args) }));
const { dateWindow, readSurgeryList } = await import('./surgeryReads');

const queries = () => invoke.mock.calls.map(([, args]) => new URLSearchParams(args.input.params));

beforeEach(() => {
  invoke.mockReset();
});

describe('surgery lists', () => {
  it('read every page and never a cancelled surgery', async () => {
    invoke.mockImplementation(async (_command: string, args: { input: { params: string } }) => {
      const input = args.input;
      const page = Number(new URLSearchParams(input.params).get('pagination[page]'));
      return { data: [{ id: page }], meta: { pagination: { page, pageSize: 100, pageCount: 3, total: 201 } } };
    });
    const surgeries = await readSurgeryList({ 'filters[kitsReleased][$eq]': 'true' });
    expect(surgeries.map((surgery) => surgery.id)).toEqual([1, 2, 3]);
    for (const query of queries()) {
      expect(query.get('filters[isCancelled][$ne]')).toBe('true');
      expect(query.get('filters[kitsReleased][$eq]')).toBe('true');
      expect(query.get('sort')).toBe('startDate:asc');
    }
  });

  it('keep to the days from yesterday to a week ahead', () => {
    const window = dateWindow(new Date(2026, 2, 10, 15, 30));
    expect(new Date(window['filters[startDate][$gte]'])).toEqual(new Date(2026, 2, 9, 0, 0, 0, 0));
    expect(new Date(window['filters[startDate][$lte]'])).toEqual(new Date(2026, 2, 17, 23, 59, 59, 999));
  });
});
