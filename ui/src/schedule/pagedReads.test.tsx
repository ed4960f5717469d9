import { beforeEach, describe, expect, it, vi } from 'vitest';
import { render, screen } from '@testing-library/react';
import { invoke } from '@/lib/invoke';
import { fetchKitsWithSurgeries } from './availability';
import { fetchAgendaSurgeries } from './fetchAgendaSurgeries';
import { ReservedKitsGrid } from '@/surgeries/ReservedKitsGrid';

vi.mock('@/lib/invoke', () => ({ invoke: vi.fn() }));

// Three pages of one record each: the reply of page N holds the record N.
function pagedReplies() {
  vi.mocked(invoke).mockImplementation(async (_command, args) => {
    const params = new URLSearchParams((args as { input?: { params?: string } } | undefined)?.input?.params);
    const page = Number(params.get('pagination[page]'));
    return { data: [{ id: page, name: `Registro ${page}` }], meta: { pagination: { page, pageSize: 100, pageCount: 3, total: 3 } } };
  });
}

beforeEach(() => vi.mocked(invoke).mockReset());

describe('reads past the first page', () => {
  it('takes every page of kits, and of the surgeries of the window only', async () => {
    pagedReplies();
    const window = { start: new Date('2024-05-10T10:00:00Z'), end: new Date('2024-05-10T14:00:00Z') };
    expect((await fetchKitsWithSurgeries(window)).map((kit) => kit.id)).toEqual([1, 2, 3]);
    const reads = vi.mocked(invoke).mock.calls.map((call) => (call[1] as { input: { entity: string; params: string } }).input);
    const kits = reads.filter((input) => input.entity === 'kits').map((input) => input.params);
    expect(kits[0]).toBe('populate=photo,kitItems,kitItems.photo&pagination[pageSize]=100&pagination[page]=1');
    expect(kits).toHaveLength(3);
    const surgeries = reads.filter((input) => input.entity === 'surgeries').map((input) => new URLSearchParams(input.params));
    expect(surgeries.map((params) => params.get('pagination[page]'))).toEqual(['1', '2', '3']);
    expect(Object.fromEntries(surgeries[0])).toEqual({
      populate: 'kits',
      'filters[startDate][$lte]': '2024-05-10T14:00:00.000Z',
      'filters[endDate][$gte]': '2024-05-10T10:00:00.000Z',
      'pagination[pageSize]': '100',
      'pagination[page]': '1',
    });
  });

  it('gives each kit the surgeries of the window that reserve it', async () => {
    vi.mocked(invoke).mockImplementation(async (_command, args) => {
      const entity = (args as { input?: { entity?: string } } | undefined)?.input?.entity;
      const data =
        entity === 'kits'
          ? [{ id: 1 }, { id: 2 }, { id: 3 }]
          : [
              { id: 7, startDate: '2024-05-10T11:00:00Z', endDate: '2024-05-10T12:00:00Z', kits: [{ id: 2 }, { id: 3 }] },
              { id: 8, startDate: '2024-05-10T12:00:00Z', endDate: '2024-05-10T13:00:00Z', kits: [{ id: 3 }] },
            ];
      return { data, meta: { pagination: { page: 1, pageSize: 100, pageCount: 1, total: data.length } } };
    });
    const window = { start: new Date('2024-05-10T10:00:00Z'), end: new Date('2024-05-10T14:00:00Z') };
    const kits = await fetchKitsWithSurgeries(window);
    expect(kits.map((kit) => [kit.id, (kit.surgeries ?? []).map((surgery) => surgery.id)])).toEqual([
      [1, []],
      [2, [7]],
      [3, [7, 8]],
    ]);
  });

  it('takes every page of the agenda range', async () => {
    pagedReplies();
    const range = { start: new Date(2024, 4, 1), end: new Date(2024, 5, 1) };
    expect((await fetchAgendaSurgeries(range, [5])).map((surgery) => surgery.id)).toEqual([1, 2, 3]);
    expect(vi.mocked(invoke)).toHaveBeenCalledTimes(3);
  });
});

describe('ReservedKitsGrid', () => {
  it('shows one card per kit, with the supplier text where the description is empty', () => {
    render(
      <ReservedKitsGrid
        kits={[
          {
            id: 1,
            name: 'Kit A',
            description: 'Pinças',
            itemsCount: 2,
            status: { label: 'Reservado', variant: 'warning' },
            location: { name: 'Estoque' },
          },
          { id: 2, name: 'Kit B', description: '', supplierDescription: 'FORN-2' },
        ]}
      />,
    );
    expect(screen.getByText('Kit A')).toBeInTheDocument();
    expect(screen.getByText('Pinças')).toBeInTheDocument();
    expect(screen.getByText('2 itens')).toBeInTheDocument();
    expect(screen.getByText('FORN-2')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /editar|deletar/i })).not.toBeInTheDocument();
  });
});
