import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { toast } from 'sonner';
import { invoke } from '@/lib/invoke';
import { WeighingStep } from './WeighingStep';
import { SCALE_READ_FAILED, SCALE_TARE_FAILED } from './useWeighing';

vi.mock('@/lib/invoke', () => ({ invoke: vi.fn() }));
vi.mock('sonner', () => ({ toast: { error: vi.fn(), success: vi.fn() } }));
const invokeMock = vi.mocked(invoke);

// Each scale call waits until the test answers it, so overlapping calls can be seen.
type Call = { command: string; resolve: (value: unknown) => void; reject: (error: unknown) => void };
let calls: Call[];

beforeEach(() => {
  vi.useFakeTimers();
  calls = [];
  invokeMock.mockReset();
  vi.mocked(toast.error).mockReset();
  invokeMock.mockImplementation((command) => new Promise<unknown>((resolve, reject) => calls.push({ command, resolve, reject })));
});
afterEach(() => {
  vi.useRealTimers();
});

async function answer(value: unknown, ok = true) {
  const call = calls.shift();
  if (!call) throw new Error('no scale call is waiting');
  await act(async () => {
    if (ok) call.resolve(value);
    else call.reject(value);
  });
}

async function wait(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

// One second to the removal message, one more to its first read.
async function untilFirstRemovalRead() {
  await wait(1000);
  await wait(1000);
}

function renderStep(props: Partial<Parameters<typeof WeighingStep>[0]> = {}) {
  const onSuccess = vi.fn();
  const handleContinue = vi.fn();
  const view = render(
    <WeighingStep partialMessage="Kit" onSuccess={onSuccess} handleBack={() => {}} handleContinue={handleContinue} {...props} />,
  );
  return { onSuccess, handleContinue, ...view };
}

// The modal dialogs hide the page behind them from assistive technology; the buttons are still there.
const button = (name: string) => screen.getByRole('button', { name, hidden: true });

describe('WeighingStep', () => {
  it('accepts a reading once the object has left the scale', async () => {
    const { onSuccess } = renderStep();
    expect(screen.getByText('Certifique-se que o Kit esteja no sensor')).toBeInTheDocument();
    expect(button('Continuar')).toBeDisabled();
    fireEvent.click(button('Avançar'));
    await answer(2.0);
    await wait(1000);
    expect(screen.getByText('Retire o Kit do sensor')).toBeInTheDocument();
    await wait(1000);
    expect(calls.map((c) => c.command)).toEqual(['get_scale_weight']);
    await answer(1.85); // still on the scale
    await wait(1000);
    await answer(0.1);
    expect(onSuccess).toHaveBeenCalledWith([2.0]);
    expect(screen.getByText('Leitura bem sucedida, pode prosseguir.')).toBeInTheDocument();
    expect(button('Continuar')).toBeEnabled();
    await wait(5000);
    expect(calls).toHaveLength(0); // nothing reads the scale after an accepted weighing
  });

  it('holds "Avançar" while a read runs and frees it after a failed read', async () => {
    renderStep();
    fireEvent.click(button('Avançar'));
    expect(button('Avançar')).toBeDisabled();
    fireEvent.click(button('Avançar'));
    expect(calls).toHaveLength(1);
    await answer('Failed to open port.', false);
    expect(toast.error).toHaveBeenCalledWith(SCALE_READ_FAILED);
    expect(button('Avançar')).toBeEnabled();
    expect(button('Voltar')).toBeEnabled();
    fireEvent.click(button('Avançar'));
    expect(calls).toHaveLength(1);
  });

  it('starts each removal read one second after the previous one answered', async () => {
    renderStep();
    fireEvent.click(button('Avançar'));
    await answer(3.0);
    await untilFirstRemovalRead();
    expect(calls).toHaveLength(1);
    await wait(5000); // a slow scale: no second read on top of the first
    expect(calls).toHaveLength(1);
    await answer(3.05);
    await wait(900);
    expect(calls).toHaveLength(0);
    await wait(100);
    expect(calls).toHaveLength(1);
    await answer('Failed to read from serial port: timeout', false);
    await wait(1000);
    expect(calls).toHaveLength(1); // a failed read is followed by the next one
  });

  it('asks for a tare on an empty scale and keeps asking after a failed tare', async () => {
    renderStep();
    fireEvent.click(button('Avançar'));
    await answer(0);
    expect(screen.getByText('Percebi que tem uma alteração no sensor.')).toBeInTheDocument();
    fireEvent.click(button('Tarar'));
    expect(button('Tarar')).toBeDisabled();
    await answer('Failed to open port.', false);
    expect(toast.error).toHaveBeenCalledWith(SCALE_TARE_FAILED);
    expect(button('Tarar')).toBeEnabled();
    fireEvent.click(button('Tarar'));
    expect(calls[0].command).toBe('tare_scale');
    await answer('OK');
    expect(screen.queryByText('Percebi que tem uma alteração no sensor.')).toBeNull();
    expect(button('Avançar')).toBeEnabled();
  });

  it('after a divergence offers "Refazer Processo" only once the tare has answered', async () => {
    const { onSuccess } = renderStep();
    fireEvent.click(button('Avançar'));
    await answer(2.0);
    await untilFirstRemovalRead();
    await answer(0.5);
    expect(screen.getByText('Há divergências entre as leituras.')).toBeInTheDocument();
    expect(onSuccess).not.toHaveBeenCalled();
    expect(button('Refazer Processo')).toBeDisabled();
    fireEvent.click(button('Tarar'));
    expect(button('Refazer Processo')).toBeDisabled();
    await answer('OK');
    expect(screen.queryByRole('button', { name: 'Tarar', hidden: true })).toBeNull();
    fireEvent.click(button('Refazer Processo'));
    expect(screen.getByText('Certifique-se que o Kit esteja no sensor')).toBeInTheDocument();
    expect(button('Continuar')).toBeDisabled();
  });

  it('finishes the weighing of a light object', async () => {
    const { onSuccess } = renderStep({ partialMessage: 'Item' });
    fireEvent.click(button('Avançar'));
    await answer(0.12);
    await untilFirstRemovalRead();
    await answer(0.1);
    await wait(1000);
    await answer(0.02);
    expect(onSuccess).toHaveBeenCalledWith([0.12]);
  });

  it('reads nothing more once the step is gone', async () => {
    const { onSuccess, unmount } = renderStep();
    fireEvent.click(button('Avançar'));
    await answer(2.0);
    await untilFirstRemovalRead();
    unmount();
    await answer(0);
    await wait(3000);
    expect(calls).toHaveLength(0);
    expect(onSuccess).not.toHaveBeenCalled();
  });

  it('keeps the continue button held while its owner works', async () => {
    renderStep({ continueLabel: 'Carregando...', continueDisabled: true });
    fireEvent.click(button('Avançar'));
    await answer(2.0);
    await untilFirstRemovalRead();
    await answer(0);
    expect(button('Carregando...')).toBeDisabled();
  });
});
