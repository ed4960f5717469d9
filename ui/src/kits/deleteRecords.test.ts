import { beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '@/lib/invoke';
import { deleteKitWithItems } from './deleteRecords';

vi.mock('@/lib/invoke', () => ({ invoke: vi.fn() }));
const invokeMock = vi.mocked(invoke);

beforeEach(() => {
  invokeMock.mockReset();
  localStorage.setItem('authUser', JSON.stringify({ jwt: 'jwt-1', user: { id: 1, location: { id: 3 } } }));
});

const deleted = () => invokeMock.mock.calls.map(([, args]) => (args as { input: { entity: string; id: string } }).input);

describe('deleteKitWithItems', () => {
  it('deletes every item before the kit, the kit with its kit-log request', async () => {
    const order: string[] = [];
    invokeMock.mockImplementation(async (_command, args) => {
      const { entity, id } = (args as { input: { entity: string; id: string } }).input;
      await new Promise((resolve) => setTimeout(resolve, entity === 'kit-items' && id === '11' ? 20 : 0));
      order.push(`${entity}/${id}`);
      return { data: { id: Number(id) } };
    });
    await deleteKitWithItems({ id: 4, kitItems: [{ id: 11 }, { id: 12 }] });
    expect(order).toEqual(['kit-items/11', 'kit-items/12', 'kits/4']);
    expect(invokeMock).toHaveBeenLastCalledWith('delete', { input: { entity: 'kits', id: '4', log: { code: 'deleted' } }, token: 'jwt-1' });
    expect(invokeMock).toHaveBeenNthCalledWith(1, 'delete', { input: { entity: 'kit-items', id: '11' }, token: 'jwt-1' });
  });

  it('keeps the kit when an item cannot be deleted', async () => {
    invokeMock.mockImplementation(async (_command, args) => {
      const { id } = (args as { input: { id: string } }).input;
      if (id === '12') throw 'Failed to fetch data from Strapi: 500';
      return { data: {} };
    });
    await expect(deleteKitWithItems({ id: 4, kitItems: [{ id: 11 }, { id: 12 }, { id: 13 }] })).rejects.toBe(
      'Failed to fetch data from Strapi: 500',
    );
    expect(deleted().map((input) => `${input.entity}/${input.id}`)).toEqual(['kit-items/11', 'kit-items/12']);
  });

  it('sends only the kit delete for a kit without items', async () => {
    invokeMock.mockResolvedValue({ data: {} });
    await deleteKitWithItems({ id: 9, kitItems: [] });
    expect(deleted()).toEqual([{ entity: 'kits', id: '9', log: { code: 'deleted' } }]);
  });
});
