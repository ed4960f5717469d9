import { beforeEach, describe, expect, it, vi } from 'vitest';

const invoke = vi.fn();
vi.mock('@/lib/invoke', () => ({ invoke: (...args: unknown[]) => invoke(...args) }));
const { findCleanArea } = await import('./cleanArea');

const area = { id: 8, name: 'Área Limpa Norte' };

beforeEach(() => {
  invoke.mockReset();
  invoke.mockResolvedValue({ data: [area, { id: 9, name: 'Outra' }] });
});

describe("a department's clean area", () => {
  it.each([
    ['a number', 4, '4'],
    ['a text with query characters', '4&filters[id]=1', '4&filters[id]=1'],
  ])('is the first place of the department whose role is a clean area, for %s', async (_case, department, sent) => {
    expect(await findCleanArea(department)).toEqual(area);
    const [[command, { input }]] = invoke.mock.calls;
    expect([command, input.entity]).toEqual(['get', 'locations']);
    expect(Object.fromEntries(new URLSearchParams(input.params))).toEqual({
      'filters[module_role][is_clean_area][$eq]': 'true',
      'filters[department][id][$eq]': sent,
    });
  });

  it.each([[undefined], [null], ['']])('is none, without a read, for the department %j', async (department) => {
    expect(await findCleanArea(department)).toBeUndefined();
    expect(invoke).not.toHaveBeenCalled();
  });

  it('is none when the department has no clean area', async () => {
    invoke.mockResolvedValue({ data: [] });
    expect(await findCleanArea(4)).toBeUndefined();
  });
});
