import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider, type DataRouter } from 'react-router';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '@/lib/invoke';
import { stepRoutes } from '@/routing/handles';
import { KitHistory } from './KitHistory';

vi.mock('@/lib/invoke', () => ({ invoke: vi.fn() }));
const toastError = vi.hoisted(() => vi.fn());
vi.mock('sonner', () => ({ toast: { error: toastError, success: vi.fn() } }));
const invokeMock = vi.mocked(invoke);

type Call = { entity: string; id?: string; params?: string; resolve: (value: unknown) => void; reject: (error: unknown) => void };
let calls: Call[];

beforeEach(() => {
  calls = [];
  invokeMock.mockReset();
  invokeMock.mockImplementation(
    (_command, args) =>
      new Promise((resolve, reject) => {
        const input = (args as { input: Omit<Call, 'resolve' | 'reject'> }).input;
        calls.push({ ...input, resolve, reject });
      }),
  );
});

const now = new Date().toISOString();
const entry = (id: number, typeName = 'Status') => ({
  id,
  createdAt: now,
  kitLogType: { id: 4, name: typeName, description: 'Status do kit alterado', color: '#9333ea' },
  user: { name: 'Ana' },
  newData: { status: { label: 'Disponível' } },
});
const page = (entries: unknown[]) => ({
  data: entries,
  meta: { pagination: { page: 1, pageSize: 100, pageCount: 1, total: entries.length } },
});

function renderHistory(search: string, step = 2): DataRouter {
  const router = createMemoryRouter(
    [{ path: '/kit-history', element: <KitHistory />, children: stepRoutes(['Leitura do QR Code', 'Histórico do Kit']) }],
    { initialEntries: [`/kit-history/step-${step}${search}`] },
  );
  render(<RouterProvider router={router} />);
  return router;
}

const pending = (entity: string) => calls.filter((call) => call.entity === entity);
const answerKit = async (call: Call, name: string) => act(async () => call.resolve({ data: { id: Number(call.id), name } }));

describe('KitHistory', () => {
  it('reads the kit again when the address names another kit', async () => {
    const router = renderHistory('?kit=1');
    await waitFor(() => expect(pending('kits')).toHaveLength(1));
    await answerKit(pending('kits')[0], 'Kit Um');
    await act(async () => pending('kit-logs')[0].resolve(page([entry(1)])));
    expect(screen.getByText('Kit Um')).toBeInTheDocument();

    await act(() => router.navigate('/kit-history/step-2?kit=2'));
    await waitFor(() => expect(pending('kits')).toHaveLength(2));
    expect(pending('kits')[1].id).toBe('2');
    await answerKit(pending('kits')[1], 'Kit Dois');
    expect(screen.getByText('Kit Dois')).toBeInTheDocument();
    expect(screen.queryByText('Kit Um')).toBeNull();
  });

  it.each([['?kit=1abc'], ['?kit=-1'], ['?kit='], ['']])('sends %j to the scan step without reading', async (search) => {
    const router = renderHistory(search);
    await waitFor(() => expect(router.state.location.pathname).toBe('/kit-history/step-1'));
    expect(calls).toEqual([]);
  });

  it('shows only the answer to the latest read of the entries', async () => {
    const router = renderHistory('?kit=1');
    await waitFor(() => expect(pending('kits')).toHaveLength(1));
    await answerKit(pending('kits')[0], 'Kit Um');
    await act(() => router.navigate('/kit-history/step-2?kit=1&kitLogType=5'));
    await waitFor(() => expect(pending('kit-logs')).toHaveLength(2));
    await act(async () => pending('kit-logs')[1].resolve(page([entry(2, 'Localidade')])));
    await act(async () => pending('kit-logs')[0].resolve(page([entry(1, 'Status'), entry(3, 'Status')])));
    expect(screen.getByTestId('history-count')).toHaveTextContent('Exibindo 1 registro(s)');
  });

  it('says when the entries cannot be read, with no loader left, and reads again on request', async () => {
    renderHistory('?kit=1');
    await waitFor(() => expect(pending('kits')).toHaveLength(1));
    await answerKit(pending('kits')[0], 'Kit Um');
    await act(async () => pending('kit-logs')[0].reject('Failed to fetch data from Strapi: 500'));
    expect(screen.getByRole('alert')).toHaveTextContent('Não foi possível carregar o histórico do kit.');
    expect(screen.queryByRole('status')).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: 'Tentar novamente' }));
    await waitFor(() => expect(pending('kit-logs')).toHaveLength(2));
    await act(async () => pending('kit-logs')[1].resolve(page([entry(1)])));
    expect(screen.getByTestId('history-count')).toHaveTextContent('Exibindo 1 registro(s)');
  });

  it('says when the kit cannot be read', async () => {
    renderHistory('?kit=1');
    await waitFor(() => expect(pending('kits')).toHaveLength(1));
    await act(async () => pending('kits')[0].reject('Failed to fetch data from Strapi: 404'));
    expect(screen.getByText('Não foi possível carregar o kit.')).toBeInTheDocument();
  });

  it('marks the order the list shows, and opens the indicators from their button', async () => {
    renderHistory('?kit=1');
    await waitFor(() => expect(pending('kits')).toHaveLength(1));
    await answerKit(pending('kits')[0], 'Kit Um');
    await act(async () => pending('kit-logs')[0].resolve(page([entry(1), entry(2, 'Localidade')])));
    const indicators = screen.getByRole('button', { name: 'Indicadores' });
    expect(indicators).not.toHaveClass('bg-blue-500');
    await userEvent.click(indicators);
    expect(indicators).toHaveClass('bg-blue-500');
    expect(screen.getByTestId('indicators')).toBeInTheDocument();

    await userEvent.click(screen.getByRole('button', { name: 'Ordenar por' }));
    expect(await screen.findByRole('menuitemradio', { name: 'Mais antigos' })).toHaveAttribute('aria-checked', 'true');
    expect(new URLSearchParams(pending('kit-logs')[0].params).get('sort[0]')).toBe('createdAt:asc');
  });
});

describe('KitHistoryQrStep', () => {
  const scan = (code: string) =>
    act(() => {
      for (const key of code) window.dispatchEvent(new KeyboardEvent('keydown', { key }));
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }));
    });

  it('looks the scanned code up as one value and opens the found kit', async () => {
    const router = renderHistory('', 1);
    scan('K&filters[id]=2');
    await waitFor(() => expect(pending('kits')).toHaveLength(1));
    const params = new URLSearchParams(pending('kits')[0].params);
    expect([...params]).toEqual([
      ['filters[barcode]', 'K&filters[id]=2'],
      ['populate', 'kitItems,kitItems.photo'],
    ]);
    await act(async () => pending('kits')[0].resolve({ data: [{ id: 7, name: 'Kit Sete' }] }));
    await waitFor(() => expect(router.state.location.pathname + router.state.location.search).toBe('/kit-history/step-2?kit=7'));
  });

  it.each([
    ['no kit has the code', (call: Call) => call.resolve({ data: [] }), 'Kit não encontrado.'],
    [
      'the read fails',
      (call: Call) => call.reject('Failed to fetch data from Strapi: 500'),
      'Não foi possível buscar o kit. Tente novamente.',
    ],
  ])('stays on the scan step when %s', async (_name, answer, message) => {
    toastError.mockReset();
    const router = renderHistory('', 1);
    scan('K-1');
    await waitFor(() => expect(pending('kits')).toHaveLength(1));
    await act(async () => answer(pending('kits')[0]));
    expect(toastError).toHaveBeenCalledWith(message);
    expect(router.state.location.pathname).toBe('/kit-history/step-1');
  });
});
