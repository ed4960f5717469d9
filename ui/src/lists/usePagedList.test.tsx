import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider, useLocation } from 'react-router';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '@/lib/invoke';
import { usePagedList } from './usePagedList';
import { SearchBox } from './SearchBox';
import { PageSizeMenu } from './PageSizeMenu';
import { fetchAllPages } from './fetchAllPages';

vi.mock('@/lib/invoke', () => ({ invoke: vi.fn() }));
const invokeMock = vi.mocked(invoke);

type Deferred = { params: string; resolve: (value: unknown) => void; reject: (error: unknown) => void };
let calls: Deferred[];

beforeEach(() => {
  calls = [];
  invokeMock.mockReset();
  invokeMock.mockImplementation(
    (_command, args) =>
      new Promise((resolve, reject) => {
        const input = (args as { input: { params: string } }).input;
        calls.push({ params: input.params, resolve, reject });
      }),
  );
});

function reply(names: string[], page = 1) {
  return { data: names.map((name, id) => ({ id, name })), meta: { pagination: { page, pageSize: 12, pageCount: 1, total: names.length } } };
}

function KitList() {
  const { data, loading, failed } = usePagedList<{ name: string }>('kits', undefined, 'photo');
  const location = useLocation();
  return (
    <div>
      <SearchBox placeholder="Pesquisar" />
      <PageSizeMenu />
      <p data-testid="loading">{String(loading)}</p>
      <p data-testid="failed">{String(failed)}</p>
      <p data-testid="address">{location.search}</p>
      <ul>
        {(Array.isArray(data) ? data : []).map((kit) => (
          <li key={kit.name}>{kit.name}</li>
        ))}
      </ul>
    </div>
  );
}

function renderList(search = '') {
  const router = createMemoryRouter([{ path: '/stock/kits', element: <KitList /> }], { initialEntries: [`/stock/kits${search}`] });
  render(<RouterProvider router={router} />);
}

describe('usePagedList', () => {
  it('reads with the query built from the address', async () => {
    renderList('?page=2&pageSize=24&query=pin%C3%A7a&status=4&sort=name:asc');
    await waitFor(() => expect(calls).toHaveLength(1));
    expect(invokeMock).toHaveBeenCalledWith('get', {
      input: {
        entity: 'kits',
        id: undefined,
        params:
          'pagination[pageSize]=24&pagination[page]=2&filters[name][$containsi]=pin%C3%A7a&filters[status][id][$eq]=4&sort[0]=name%3Aasc&populate=photo',
      },
    });
  });

  it('drops a search that answers after a newer one', async () => {
    const user = userEvent.setup();
    renderList();
    await waitFor(() => expect(calls).toHaveLength(1));
    await act(async () => calls[0].resolve(reply(['Kit A', 'Kit B'])));
    await user.type(screen.getByPlaceholderText('Pesquisar'), 'ca');
    await waitFor(() => expect(calls).toHaveLength(3));
    const [, older, newer] = calls;
    expect(newer.params).toContain('filters[name][$containsi]=ca&');
    await act(async () => newer.resolve(reply(['Caixa 2'])));
    await act(async () => older.resolve(reply(['Cirurgia velha'])));
    expect(screen.getByText('Caixa 2')).toBeInTheDocument();
    expect(screen.queryByText('Cirurgia velha')).toBeNull();
    expect(screen.getByTestId('loading')).toHaveTextContent('false');
  });

  it('keeps the earlier records and stays loading when a read fails', async () => {
    const user = userEvent.setup();
    renderList();
    await waitFor(() => expect(calls).toHaveLength(1));
    await act(async () => calls[0].resolve(reply(['Kit A'])));
    await user.type(screen.getByPlaceholderText('Pesquisar'), 'x');
    await waitFor(() => expect(calls).toHaveLength(2));
    await act(async () => calls[1].reject('backend down'));
    expect(screen.getByText('Kit A')).toBeInTheDocument();
    expect(screen.getByTestId('loading')).toHaveTextContent('true');
    expect(screen.getByTestId('failed')).toHaveTextContent('true');
    // The next read clears the failure as it starts.
    await user.type(screen.getByPlaceholderText('Pesquisar'), 'y');
    await waitFor(() => expect(calls).toHaveLength(3));
    expect(screen.getByTestId('failed')).toHaveTextContent('false');
  });

  it('a superseded read that fails marks no failure', async () => {
    const user = userEvent.setup();
    renderList();
    await waitFor(() => expect(calls).toHaveLength(1));
    await user.type(screen.getByPlaceholderText('Pesquisar'), 'x');
    await waitFor(() => expect(calls).toHaveLength(2));
    await act(async () => calls[0].reject('backend down'));
    expect(screen.getByTestId('failed')).toHaveTextContent('false');
    await act(async () => calls[1].resolve(reply(['Kit X'])));
    expect(screen.getByText('Kit X')).toBeInTheDocument();
    expect(screen.getByTestId('failed')).toHaveTextContent('false');
  });

  it('a new search goes back to page 1', async () => {
    const user = userEvent.setup();
    renderList('?page=3');
    await user.type(screen.getByPlaceholderText('Pesquisar'), 'a');
    expect(screen.getByTestId('address')).toHaveTextContent('?page=1&query=a');
  });
});

describe('SearchBox', () => {
  function renderBox(search = '') {
    const router = createMemoryRouter([{ path: '/stock/kits', element: <SearchBox placeholder="Pesquisar" /> }], {
      initialEntries: [`/stock/kits${search}`],
    });
    render(<RouterProvider router={router} />);
    return router;
  }
  const box = () => screen.getByPlaceholderText<HTMLInputElement>('Pesquisar');

  it('shows what the address holds when the address changes from elsewhere, back and forward', async () => {
    const user = userEvent.setup();
    const router = renderBox('?query=kit');
    expect(box().value).toBe('kit');
    await user.type(box(), ' orto');
    expect(box().value).toBe('kit orto');
    await waitFor(() => expect(router.state.location.search).toBe('?query=kit+orto&page=1'));
    await act(async () => router.navigate('/stock/kits'));
    expect(box().value).toBe('');
    // The next keystroke starts from the empty box, not from the old text.
    await user.type(box(), 'p');
    expect(box().value).toBe('p');
    await act(async () => router.navigate(-1));
    expect(box().value).toBe('');
    await act(async () => router.navigate(-1));
    expect(box().value).toBe('kit orto');
  });
});

describe('PageSizeMenu', () => {
  it('sets the page size and goes back to page 1', async () => {
    const user = userEvent.setup();
    renderList('?page=3&query=kit');
    await user.click(screen.getByRole('button', { name: /Itens por página/ }));
    await user.click(await screen.findByRole('menuitemradio', { name: '96' }));
    expect(screen.getByTestId('address')).toHaveTextContent('?page=1&query=kit&pageSize=96');
  });
});

describe('fetchAllPages', () => {
  it('reads every page in turn and keeps the order', async () => {
    invokeMock.mockReset();
    invokeMock.mockImplementation(async (_command, args) => {
      const params = new URLSearchParams((args as { input: { params: string } }).input.params);
      const page = Number(params.get('pagination[page]'));
      const size = page < 3 ? 100 : 50;
      const data = Array.from({ length: size }, (_, i) => ({ id: (page - 1) * 100 + i, label: `L${(page - 1) * 100 + i}` }));
      return { data, meta: { pagination: { page, pageSize: 100, pageCount: 3, total: 250 } } };
    });
    const records = await fetchAllPages<{ id: number }>('statuses', 'label', { 'filters[kind][$eq]': 'kit' });
    expect(records).toHaveLength(250);
    expect(records.map((r) => r.id)).toEqual(Array.from({ length: 250 }, (_, i) => i));
    expect(invokeMock).toHaveBeenCalledTimes(3);
    expect(invokeMock).toHaveBeenNthCalledWith(1, 'get', {
      input: {
        entity: 'statuses',
        params: 'pagination%5BpageSize%5D=100&pagination%5Bpage%5D=1&sort=label%3Aasc&filters%5Bkind%5D%5B%24eq%5D=kit',
      },
    });
  });
});
