import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { PrimeReactProvider } from 'primereact/api';
import { toast } from 'sonner';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { registerWidgetTexts, WIDGET_LOCALE } from '@/components/registerWidgetTexts';
import { invoke } from '@/lib/invoke';
import { SCALE_FAILURE_SENTENCES } from '@/devices/scale';
import { stubResizeObserver } from '@/test/stubResizeObserver';
import { storeAuthUser } from '@/session/authStore';
import { sessionFixture } from '@/test/fixtures';
import { storeInspectionKit } from './inspectionKit';
import type { InspectedKit } from './types';
import { NO_FINAL_WEIGHT_MESSAGE, NO_KIT_MESSAGE, WeighingInspection } from './WeighingInspection';

vi.mock('@/lib/invoke', () => ({ invoke: vi.fn() }));
vi.mock('sonner', () => ({ toast: { success: vi.fn(), error: vi.fn() } }));
// The gauge draws with d3 into a measured box, which jsdom has not; its value is what matters here.
vi.mock('./InspectionGauge', () => ({
  GaugeValue: { Start: 0, Divergent: 250, Passed: 750 },
  InspectionGauge: ({ value }: { value: number }) => <div data-testid="inspection-gauge" data-value={value} />,
}));

type Scale = { readings: Array<number | string | null>; tare?: string };
let scale: Scale;
let failSave: boolean;

function kit(overrides: Partial<InspectedKit> = {}): InspectedKit {
  return {
    id: 9,
    name: 'Kit Laparoscopia',
    finalWeight: 5,
    hasWeightDivergence: false,
    kitItems: [
      { id: 1, name: 'Pinça', weight: 0.3 },
      { id: 2, name: 'Caixa', weight: 1.5 },
      { id: 3, name: 'Tesoura', weight: 0.8 },
    ],
    ...overrides,
  };
}

beforeAll(() => {
  stubResizeObserver();
  registerWidgetTexts();
});

beforeEach(() => {
  vi.mocked(invoke).mockReset();
  vi.mocked(toast.error).mockReset();
  vi.mocked(toast.success).mockReset();
  storeAuthUser(sessionFixture());
  failSave = false;
  scale = { readings: [] };
  vi.mocked(invoke).mockImplementation(async (command, args) => {
    if (command === 'get_scale_weight') {
      const next = scale.readings.length > 1 ? scale.readings.shift()! : scale.readings[0];
      if (typeof next === 'string') throw next;
      return next;
    }
    if (command === 'tare_scale') {
      if (scale.tare) throw scale.tare;
      return 0;
    }
    const input = (args as { input: { body?: unknown } }).input;
    if (command === 'save' && input.body && failSave) throw 'Failed to fetch data from Strapi: 500';
    return { data: { id: 9 } };
  });
});

function mount(props: Partial<Parameters<typeof WeighingInspection>[0]> = {}) {
  const onFinish = vi.fn();
  const onNoKit = vi.fn();
  render(
    <PrimeReactProvider value={{ locale: WIDGET_LOCALE }}>
      <WeighingInspection weightVariation={0.5} onFinish={onFinish} onNoKit={onNoKit} {...props} />
    </PrimeReactProvider>,
  );
  return { onFinish, onNoKit };
}

const user = () => userEvent.setup();

const checkingLogs = () =>
  vi
    .mocked(invoke)
    .mock.calls.filter(
      ([command, args]) => command === 'save' && (args as { input: { log?: { code: string } } }).input.log?.code === 'checking',
    )
    .map(([, args]) => (args as { input: { log: { data: unknown } } }).input.log.data);

const kitSaves = () =>
  vi
    .mocked(invoke)
    .mock.calls.filter(([command, args]) => command === 'save' && (args as { input: { body?: unknown } }).input.body !== undefined)
    .map(([, args]) => (args as { input: { body: unknown; params?: string; log?: unknown } }).input);

async function weighOnce() {
  await user().click(await screen.findByRole('button', { name: 'Avançar' }));
}

describe('WeighingInspection', () => {
  it.each([
    // reading, outcome
    [5.49, 'pass'],
    [4.51, 'pass'],
    [5.5, 'divergent'],
    [4.5, 'divergent'],
    [0, 'tare'],
    [-0.02, 'tare'],
  ])('a reading of %s after "Avançar" is a %s', async (reading, outcome) => {
    storeInspectionKit(kit());
    scale.readings = [0, reading];
    mount();
    await weighOnce();
    if (outcome === 'tare') {
      expect(await screen.findByRole('button', { name: 'Tarar' })).toBeInTheDocument();
      expect(checkingLogs()).toEqual([]);
      return;
    }
    const gauge = await screen.findByTestId('inspection-gauge');
    await waitFor(() => expect(gauge.dataset.value).toBe(outcome === 'pass' ? '750' : '250'));
    expect(checkingLogs()).toEqual([{ status: outcome === 'pass' ? 'success' : 'divergence' }]);
  });

  it('tells the operator when the checking entry of a pass was not recorded, and lets the weighing go on', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const answer = vi.mocked(invoke).getMockImplementation()!;
    vi.mocked(invoke).mockImplementation(async (command, args) => {
      if (command === 'save' && (args as { input: { log?: { code: string } } }).input.log?.code === 'checking')
        throw 'Failed to fetch data from Strapi: 500';
      return answer(command, args);
    });
    storeInspectionKit(kit({ name: null, barcode: '76656c6d00000009' }));
    scale.readings = [0, 5];
    const { onFinish } = mount();
    await weighOnce();
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('A conferência do kit 76656c6d00000009 não foi registrada no histórico.'));
    await user().click(await screen.findByRole('button', { name: 'Continuar' }));
    expect(onFinish).toHaveBeenCalled();
  });

  it('opens the tare prompt for a negative start reading and the place prompt after taring', async () => {
    storeInspectionKit(kit());
    scale.readings = [-0.3];
    mount();
    await user().click(await screen.findByRole('button', { name: 'Tarar' }));
    expect(await screen.findByRole('button', { name: 'Avançar' })).toBeInTheDocument();
    expect(vi.mocked(invoke).mock.calls.filter(([command]) => command === 'tare_scale')).toHaveLength(1);
  });

  it('logs the first two divergences only, offers going on from the third, and stores the reason before finishing', async () => {
    storeInspectionKit(kit());
    scale.readings = [0, 5.8];
    const { onFinish } = mount();
    await weighOnce();
    // 0.8 off with tolerance 0.5: items from 0.3 to 1.3, lightest first
    expect((await screen.findAllByText(/^(PINÇA|TESOURA|CAIXA)$/i)).map((node) => node.textContent)).toEqual(['Pinça', 'Tesoura']);
    for (let attempt = 2; attempt <= 3; attempt++) {
      expect(screen.queryByRole('button', { name: 'Continuar com Divergência' })).toBeNull();
      await user().click(await screen.findByRole('button', { name: 'Refazer Processo' }));
    }
    await user().click(await screen.findByRole('button', { name: 'Continuar com Divergência' }));
    const dialog = await screen.findByRole('dialog', { name: 'Confirmação' });
    const submit = () => screen.getAllByRole('button', { name: 'Continuar com Divergência' }).find((b) => dialog.contains(b))!;
    const reason = screen.getByPlaceholderText('Informe o motivo de prosseguir com a divergência');
    await user().type(reason, '123456789');
    await waitFor(() => expect(submit()).toBeDisabled());
    await user().type(reason, '0');
    await waitFor(() => expect(submit()).toBeEnabled());
    await user().click(submit());
    await waitFor(() => expect(onFinish).toHaveBeenCalledTimes(1));
    expect(kitSaves()).toEqual([{ entity: 'kits', id: '9', body: { hasWeightDivergence: true, weightDivergenceReason: '1234567890' } }]);
    expect(checkingLogs()).toEqual([
      { status: 'divergence' },
      { status: 'divergence' },
      { status: 'divergence', weightDivergenceReason: '1234567890' },
    ]);
    expect(toast.error).toHaveBeenCalledWith('Inspeção realizada com divergência!');
  }, 15_000);

  it('keeps the divergence dialog open and finishes nothing when the reason cannot be stored', async () => {
    storeInspectionKit(kit());
    scale.readings = [0, 6];
    failSave = true;
    const { onFinish } = mount();
    await weighOnce();
    for (let attempt = 2; attempt <= 3; attempt++) await user().click(await screen.findByRole('button', { name: 'Refazer Processo' }));
    await user().click(await screen.findByRole('button', { name: 'Continuar com Divergência' }));
    const dialog = await screen.findByRole('dialog', { name: 'Confirmação' });
    await user().type(screen.getByPlaceholderText('Informe o motivo de prosseguir com a divergência'), 'faltou a pinça');
    const submit = screen.getAllByRole('button', { name: 'Continuar com Divergência' }).find((b) => dialog.contains(b))!;
    await waitFor(() => expect(submit).toBeEnabled());
    await user().click(submit);
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('Não foi possível salvar o motivo da divergência. Tente novamente.'));
    expect(screen.getByRole('dialog', { name: 'Confirmação' })).toBeInTheDocument();
    expect(onFinish).not.toHaveBeenCalled();
    expect(checkingLogs()).toHaveLength(2);
  }, 15_000);

  it('shows the warning of a flagged kit first, then clears the flag after a pass before finishing', async () => {
    storeInspectionKit(kit({ hasWeightDivergence: true }));
    scale.readings = [0, 5];
    failSave = true;
    const { onFinish } = mount({ isLight: true });
    expect(screen.getByRole('alertdialog', { name: 'Atenção' })).toHaveTextContent(
      'Este kit apresentou divergência na última conferência.',
    );
    expect(invoke).not.toHaveBeenCalled();
    await user().keyboard('{Escape}');
    expect(screen.getByRole('alertdialog', { name: 'Atenção' })).toBeInTheDocument();
    await user().click(screen.getByRole('button', { name: 'Continuar para conferência' }));
    await weighOnce();
    expect(await screen.findByText('Kit validado com sucesso, pode continuar com o procedimento.')).toBeInTheDocument();
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('Não foi possível salvar a conferência no kit. Tente novamente.'));
    // The flag stays on the kit until a clearing save succeeds: "Finalizar" tries again.
    await user().click(screen.getByRole('button', { name: 'Finalizar' }));
    expect(onFinish).not.toHaveBeenCalled();
    failSave = false;
    await user().click(screen.getByRole('button', { name: 'Finalizar' }));
    await waitFor(() => expect(onFinish).toHaveBeenCalledTimes(1));
    expect(toast.success).toHaveBeenCalledWith('Kit inspecionado com sucesso!');
    expect(kitSaves().at(-1)).toEqual({ entity: 'kits', id: '9', body: { hasWeightDivergence: false, weightDivergenceReason: '' } });
  });

  it('makes no clearing save after a pass of a kit without the flag', async () => {
    storeInspectionKit(kit());
    scale.readings = [0, 5];
    const { onFinish } = mount();
    await weighOnce();
    await user().click(await screen.findByRole('button', { name: 'Continuar' }));
    expect(onFinish).toHaveBeenCalledTimes(1);
    expect(kitSaves()).toEqual([]);
    expect(toast.success).not.toHaveBeenCalled();
  });

  it.each([
    ['the start read', ['Failed to open port.'], undefined, SCALE_FAILURE_SENTENCES.read],
    ['a weighing', [0, 'Failed to read from serial port: Operation timed out'], 'Avançar', SCALE_FAILURE_SENTENCES.read],
    ['a weighing answered without a number', [0, null], 'Avançar', SCALE_FAILURE_SENTENCES['no-weight']],
  ])('recovers from a failure of %s: message, no loader, and a retry that works', async (_what, readings, button, sentence) => {
    storeInspectionKit(kit());
    scale.readings = [...readings, 5] as Array<number | string | null>;
    mount();
    if (button) await user().click(await screen.findByRole('button', { name: button }));
    const alert = await screen.findByRole('alert');
    expect(alert).toHaveTextContent('Falha ao ler a balança');
    // The operator reads Portuguese: the native text stays in the console.
    expect(alert).toHaveTextContent(sentence);
    expect(alert.textContent).not.toMatch(/Failed|serial|port/i);
    expect(screen.queryByTestId('scale-busy')).toBeNull();
    await user().click(screen.getByRole('button', { name: 'Tentar novamente' }));
    if (!button) await user().click(await screen.findByRole('button', { name: 'Avançar' }));
    await waitFor(() => expect(screen.getByTestId('inspection-gauge').dataset.value).toBe('750'));
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('recovers from a failed tare', async () => {
    storeInspectionKit(kit());
    scale.readings = [-1];
    scale.tare = 'Failed to tare scale, response: ERR';
    mount();
    await user().click(await screen.findByRole('button', { name: 'Tarar' }));
    const alert = await screen.findByRole('alert');
    expect(alert).toHaveTextContent('Falha ao ler a balança');
    expect(alert).toHaveTextContent(SCALE_FAILURE_SENTENCES.tare);
    expect(alert.textContent).not.toContain('ERR');
    scale.tare = undefined;
    await user().click(screen.getByRole('button', { name: 'Tentar novamente' }));
    expect(await screen.findByRole('button', { name: 'Avançar' })).toBeInTheDocument();
  });

  it.each([
    ['no stored kit', undefined, NO_KIT_MESSAGE],
    ['a kit without final weight', kit({ finalWeight: null }), NO_FINAL_WEIGHT_MESSAGE],
    ['a kit whose final weight is text', kit({ finalWeight: '5' as unknown as number }), NO_FINAL_WEIGHT_MESSAGE],
  ])('with %s it says so, reads no scale and hands the operator back', async (_what, stored, message) => {
    if (stored) storeInspectionKit(stored);
    const { onNoKit } = mount();
    expect(await screen.findByText(message)).toBeInTheDocument();
    expect(onNoKit).toHaveBeenCalledWith(message);
    await act(async () => undefined);
    expect(invoke).not.toHaveBeenCalled();
  });

  it.each([
    [4, 'item-carousel'],
    [3, 'item-grid'],
  ])('shows %i item cards as %s', async (count, testId) => {
    const items = Array.from({ length: count }, (_, i) => ({ id: i + 1, name: `Item ${i + 1}`, weight: 9 }));
    storeInspectionKit(kit({ kitItems: items }));
    scale.readings = [0, 6];
    mount();
    await weighOnce();
    expect(await screen.findByTestId(testId)).toBeInTheDocument();
  });
});
