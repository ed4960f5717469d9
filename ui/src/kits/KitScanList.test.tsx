import { act, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CODE_HOLD_MS } from '@/wizard/QrReader';

const toast = { error: vi.fn(), warning: vi.fn(), success: vi.fn() };
vi.mock('sonner', () => ({ toast }));
const { KitScanList } = await import('./KitScanList');

const kits = [
  { id: 1, name: 'Kit Alfa', barcode: 'AAA' },
  { id: 2, name: 'Kit Beta', barcode: 'BBB' },
];

async function scan(code: string) {
  await act(async () => {
    for (const key of code) window.dispatchEvent(new KeyboardEvent('keydown', { key }));
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }));
  });
  // the reader holds a code for a moment before the same code can come again
  await act(async () => {
    await vi.advanceTimersByTimeAsync(CODE_HOLD_MS + 10);
  });
}

const panel = (id: string) => within(screen.getByTestId(id));

beforeEach(() => {
  vi.useFakeTimers();
  Object.values(toast).forEach((fn) => fn.mockReset());
});
afterEach(() => vi.useRealTimers());

describe('KitScanList', () => {
  it('moves a scanned kit across and reports it', async () => {
    const onSelectKit = vi.fn();
    const onTarget = vi.fn();
    render(<KitScanList kits={kits} onSelectKit={onSelectKit} onTarget={onTarget} />);
    expect(onTarget).not.toHaveBeenCalled();
    expect(panel('kits-available').getByText('Kits disponíveis: 2')).toBeInTheDocument();

    await scan('BBB');
    expect(onSelectKit).toHaveBeenCalledWith(kits[1]);
    expect(onTarget).toHaveBeenLastCalledWith([kits[1]]);
    expect(panel('kits-selected').getByText('KIT BETA', { exact: false })).toBeInTheDocument();
    expect(panel('kits-available').queryByText(/beta/i)).toBeNull();

    await scan('AAA');
    expect(onTarget).toHaveBeenLastCalledWith([kits[1], kits[0]]);
    expect(screen.getByText('Kits disponíveis: 0')).toBeInTheDocument();
  });

  it.each([
    ['a code of no kit of the list', ['ZZZ'], 'error', 'Kit não encontrado nesta cirurgia'],
    ['the same kit twice', ['AAA', 'AAA'], 'warning', 'Kit ja selecionado nesta cirurgia'],
  ] as const)('refuses %s', async (_case, codes, level, message) => {
    const onSelectKit = vi.fn();
    render(<KitScanList kits={kits} onSelectKit={onSelectKit} />);
    for (const code of codes) await scan(code);
    expect(toast[level]).toHaveBeenCalledWith(message);
    expect(onSelectKit).toHaveBeenCalledTimes(codes.length - 1);
    expect(screen.getByText(`Kits selecionados: ${codes.length - 1}`)).toBeInTheDocument();
  });

  it('gives a kit back when the work its scan started fails, so it can be scanned again', async () => {
    let finish: (ok: boolean) => void = () => undefined;
    const onSelectKit = vi.fn(() => new Promise<boolean>((resolve) => (finish = resolve)));
    render(<KitScanList kits={kits} onSelectKit={onSelectKit} />);
    await scan('AAA');
    expect(panel('kits-selected').getByLabelText('Carregando')).toBeInTheDocument();
    await act(async () => finish(false));
    expect(screen.getByText('Kits selecionados: 0')).toBeInTheDocument();
    expect(screen.getByText('Kits disponíveis: 2')).toBeInTheDocument();

    await scan('AAA');
    expect(onSelectKit).toHaveBeenCalledTimes(2);
    await act(async () => finish(true));
    expect(screen.getByText('Kits selecionados: 1')).toBeInTheDocument();
    expect(panel('kits-selected').queryByLabelText('Carregando')).toBeNull();
  });
});
