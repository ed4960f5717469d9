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
  it('takes every page of kits with their surgeries', async () => {
    pagedReplies();
    expect((await fetchKitsWithSurgeries()).map((kit) => kit.id)).toEqual([1, 2, 3]);
    const first = vi.mocked(invoke).mock.calls[0][1] as { input: { entity: string; params: string } };
    expect(first.input.entity).toBe('kits');
    expect(first.input.params).toBe('populate=photo,kitItems,kitItems.photo,surgeries&pagination[pageSize]=100&pagination[page]=1');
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
