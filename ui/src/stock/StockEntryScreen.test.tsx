import { act, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CODE_HOLD_MS } from '@/wizard/QrReader';

const invoke = vi.fn();
vi.mock('@/lib/invoke', () => ({ invoke: (...args: unknown[]) => invoke(...args) }));
const toast = { error: vi.fn(), warning: vi.fn(), success: vi.fn() };
vi.mock('sonner', () => ({ toast }));
const { StockEntryScreen } = await import('./StockEntryScreen');

type Input = { entity: string; id?: string; body?: Record<string, unknown>; log?: unknown };

const sterilized = {
  id: 1,
  name: 'Kit Alfa',
  barcode: 'ALFA',
  kitItems: [{}, {}],
  status: { id: 4, label: 'Esterilização' },
  location: { id: 2 },
};

let releaseSave: (ok: boolean) => void;

beforeEach(() => {
  vi.useFakeTimers();
  invoke.mockReset();
  Object.values(toast).forEach((fn) => fn.mockReset());
  invoke.mockImplementation(async (command: string, { input }: { input: Input }) => {
    if (command === 'get' && input.entity === 'kits') return { data: [sterilized] };
    if (command === 'get' && input.entity === 'locations') return { data: [{ id: 1 }, { id: 3 }], meta: { pagination: { pageCount: 1 } } };
    if (input.body && 'location' in input.body) {
      const ok = await new Promise<boolean>((resolve) => (releaseSave = resolve));
      if (!ok) throw 'Failed to fetch data from Strapi: 500';
      return { data: { location: { name: 'Stock' } } };
    }
    return { data: { status: { label: 'Disponível' } } };
  });
});
afterEach(() => vi.useRealTimers());

async function scan(code: string) {
  await act(async () => {
    for (const key of code) window.dispatchEvent(new KeyboardEvent('keydown', { key }));
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }));
  });
  await act(async () => {
    await vi.advanceTimersByTimeAsync(CODE_HOLD_MS + 10);
  });
}

const mount = () =>
  render(
    <MemoryRouter>
      <StockEntryScreen />
    </MemoryRouter>,
  );

describe('stock entry screen', () => {
  it('keeps "Confirmar Entrada" disabled while a kit moves, and lists the kit once its saves went through', async () => {
    mount();
    await scan('ALFA');
    expect(screen.getByText('Carregando...')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Confirmar Entrada' })).toBeDisabled();
    await act(async () => releaseSave(true));
    expect(screen.queryByText('Carregando...')).toBeNull();
    expect(screen.getByRole('button', { name: 'Confirmar Entrada' })).toBeEnabled();
    expect(screen.getByText('2 itens')).toBeInTheDocument();
  });

  it('drops a kit whose save failed, so nothing is offered to confirm', async () => {
    mount();
    await scan('ALFA');
    await act(async () => releaseSave(false));
    expect(screen.queryByText('Kit Alfa')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Confirmar Entrada' })).toBeNull();
    expect(toast.error).toHaveBeenCalledWith('Não foi possível atualizar o kit Kit Alfa.');
  });
});
