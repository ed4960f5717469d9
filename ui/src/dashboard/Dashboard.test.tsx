import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { stubResizeObserver } from '@/test/stubResizeObserver';
import { Dashboard } from './Dashboard';

const invoke = vi.fn();
vi.mock('@/lib/invoke', () => ({ invoke: (...args: unknown[]) => invoke(...args) }));
stubResizeObserver();

type Input = { entity: string; params: string };

const room = (id: number, department: string) => ({ id, name: `Sala ${id}`, department: { name: department, color: '#123456' } });
const inProgress = [
  { id: 1, startDate: '2024-03-05T10:00:00Z', endDate: '2024-03-05T11:00:00Z', location: room(5, 'Norte'), kits: [{ id: 1 }] },
  { id: 2, startDate: '2024-03-05T10:30:00Z', endDate: '2024-03-05T12:00:00Z', location: room(5, 'Norte'), kits: [] },
  { id: 3, startDate: '2024-03-05T11:00:00Z', endDate: '2024-03-05T13:00:00Z', location: room(6, 'Norte'), kits: [] },
];

// Each read answers by what it asks; the figures differ so a swapped card shows.
function answer(input: Input): unknown {
  const query = decodeURIComponent(input.params);
  const total = (n: number) => ({ data: [], meta: { pagination: { page: 1, pageSize: 0, pageCount: 0, total: n } } });
  if (input.entity === 'kits') {
    if (query.includes('[status][$null]')) return total(7);
    if (query.includes('[surgeries][startDate]')) return total(3);
    if (query.includes('filters[status][$eq]=4')) return total(2);
    if (query.includes('filters[status][$eq]=8')) return total(4);
    return total(12);
  }
  if (input.entity === 'locations') return total(3);
  if (query.includes('filters[$or][0][startDate]')) return total(6);
  if (query.includes('filters[endedAt][$lte]')) return total(5);
  if (query.includes('filters[endedAt][$notNull]')) {
    return { data: [{ startDate: '2024-03-04T08:00:00Z', startedAt: '2024-03-04T09:00:00Z', endedAt: '2024-03-04T10:30:00Z' }] };
  }
  if (query.includes('filters[endedAt][$null]')) return { data: inProgress };
  throw new Error(`unexpected read ${input.entity}?${query}`);
}

const value = (title: string) => within(screen.getByRole('region', { name: title })).getByTestId('stat-value').textContent;
const maximum = (title: string) => within(screen.getByRole('region', { name: title })).queryByTestId('stat-max')?.textContent;
const reads = () => invoke.mock.calls.map(([, args]) => (args as { input: Input }).input);

beforeEach(() => {
  invoke.mockReset();
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('Dashboard', () => {
  it('reads one figure after another and shows only the loader until the last has answered', async () => {
    const waiting: (() => void)[] = [];
    invoke.mockImplementation(
      (_command: string, { input }: { input: Input }) => new Promise((resolve) => waiting.push(() => resolve(answer(input)))),
    );
    render(<Dashboard />);
    const order = ['kits', 'kits', 'kits', 'kits', 'kits', 'surgeries', 'surgeries', 'locations', 'surgeries', 'surgeries'];
    for (let step = 0; step < order.length; step++) {
      await vi.waitFor(() => expect(invoke).toHaveBeenCalledTimes(step + 1));
      expect(reads()[step].entity).toBe(order[step]);
      expect(screen.getByRole('status', { name: 'Carregando' })).toBeInTheDocument();
      expect(screen.queryByRole('region', { name: 'Estoque / Arsenal' })).toBeNull();
      await act(async () => waiting[step]());
    }
    expect(await screen.findByRole('region', { name: 'Estoque / Arsenal' })).toBeInTheDocument();
    expect(invoke).toHaveBeenCalledTimes(10);
    expect(invoke.mock.calls.every(([command, args]) => command === 'get' && !('token' in args))).toBe(true);
    expect(screen.queryByRole('status', { name: 'Carregando' })).toBeNull();

    expect([value('Estoque / Arsenal'), value('Disponíveis no Estoque'), maximum('Disponíveis no Estoque')]).toEqual(['12', '7', '/ 12']);
    expect([value('Kits Utilizados'), value('Em Processo'), value('Aguardando Esterilização')]).toEqual(['3', '2', '4']);
    expect([value('Cirurgias Realizadas'), maximum('Cirurgias Realizadas')]).toEqual(['5', '/ 6']);
    // Three surgeries in two rooms.
    expect([value('Salas Cirúrgicas em Uso'), maximum('Salas Cirúrgicas em Uso')]).toEqual(['2', '/ 3']);
    // 09:00 to 10:30 in the room, although planned from 08:00.
    expect(value('Tempo Médio de Cirurgia')).toBe('1h 30min');
    expect(within(screen.getByRole('region', { name: 'Cirurgias em Andamento' })).getAllByRole('row')).toHaveLength(4);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('asks only for surgeries started in the room, not ended and not cancelled', async () => {
    invoke.mockImplementation(async (_command: string, { input }: { input: Input }) => answer(input));
    render(<Dashboard />);
    await screen.findByRole('region', { name: 'Estoque / Arsenal' });
    const query = new URLSearchParams(reads()[9].params);
    expect(query.get('filters[startedAt][$notNull]')).toBe('true');
    expect(query.get('filters[endedAt][$null]')).toBe('true');
    expect(query.get('filters[$or][0][isCancelled][$eq]')).toBe('false');
    expect(query.get('filters[$or][1][isCancelled][$null]')).toBe('true');
    expect(query.has('filters[startDate][$lte]')).toBe(false);
    const average = new URLSearchParams(reads()[8].params);
    expect([average.get('sort[0]'), average.get('filters[startedAt][$notNull]')]).toEqual(['endedAt:desc', 'true']);
  });

  it('shows what it could read and names the reads that failed, instead of loading for ever', async () => {
    const failing = (input: Input) =>
      decodeURIComponent(input.params).includes('[surgeries][startDate]') || decodeURIComponent(input.params).includes('[endedAt][$null]');
    invoke.mockImplementation(async (_command: string, { input }: { input: Input }) => {
      if (failing(input)) throw 'Failed to fetch data from Strapi: 500';
      return answer(input);
    });
    render(<Dashboard />);
    const alert = await screen.findByRole('alert');
    expect(alert).toHaveTextContent('Não foi possível ler alguns dados do painel: Kits Utilizados, Cirurgias em Andamento.');
    expect(invoke).toHaveBeenCalledTimes(10);
    expect(screen.queryByRole('status', { name: 'Carregando' })).toBeNull();
    expect([
      value('Kits Utilizados'),
      value('Salas Cirúrgicas em Uso'),
      value('Estoque / Arsenal'),
      value('Tempo Médio de Cirurgia'),
    ]).toEqual(['—', '—', '12', '1h 30min']);
    expect(screen.getAllByText('Não foi possível ler as cirurgias em andamento.')).toHaveLength(2);

    invoke.mockImplementation(async (_command: string, { input }: { input: Input }) => answer(input));
    invoke.mockClear();
    await userEvent.click(screen.getByRole('button', { name: 'Tentar novamente' }));
    await vi.waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
    expect(value('Kits Utilizados')).toBe('3');
    expect(value('Salas Cirúrgicas em Uso')).toBe('2');
    expect(invoke).toHaveBeenCalledTimes(10);
  });

  it('takes today and now afresh when it reads again', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    try {
      vi.setSystemTime(new Date(2024, 2, 5, 23, 50));
      invoke.mockImplementation(async (_command: string, { input }: { input: Input }) => {
        if (input.entity === 'locations') throw 'Failed to fetch data from Strapi: 500';
        return answer(input);
      });
      render(<Dashboard />);
      await screen.findByRole('alert');
      const finishedBy = () => new URLSearchParams(reads().filter((r) => r.params.includes('endedAt%5D%5B%24lte'))[0].params);
      expect(new Date(finishedBy().get('filters[startDate][$gte]')!).getTime()).toBe(new Date(2024, 2, 5).getTime());

      vi.setSystemTime(new Date(2024, 2, 6, 0, 10));
      invoke.mockClear();
      await userEvent.click(screen.getByRole('button', { name: 'Tentar novamente' }));
      await vi.waitFor(() => expect(invoke).toHaveBeenCalledTimes(10));
      expect(new Date(finishedBy().get('filters[startDate][$gte]')!).getTime()).toBe(new Date(2024, 2, 6).getTime());
      expect(new Date(finishedBy().get('filters[endedAt][$lte]')!).getTime()).toBe(new Date(2024, 2, 6, 0, 10).getTime());
    } finally {
      vi.useRealTimers();
    }
  });

  it('marks the fixed figures as examples', async () => {
    invoke.mockImplementation(async (_command: string, { input }: { input: Input }) => answer(input));
    render(<Dashboard />);
    const used = await screen.findByRole('region', { name: 'Kits Utilizados' });
    expect(within(used).getByText('+19%')).toBeInTheDocument();
    expect(within(used).getByText('variação de exemplo')).toBeInTheDocument();
    const suppliers = screen.getByRole('region', { name: 'Fornecedores Externos' });
    expect(within(suppliers).getByTestId('stat-value')).toHaveTextContent('288');
    expect(within(suppliers).getByText('exemplo')).toBeInTheDocument();
    expect(within(screen.getByRole('region', { name: 'Resumo de Kits' })).getByText('dados de exemplo')).toBeInTheDocument();
    // Figures read from the system carry no tag.
    expect(within(screen.getByRole('region', { name: 'Estoque / Arsenal' })).queryByText(/exemplo/)).toBeNull();
  });
});
