import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { PrimeReactProvider } from 'primereact/api';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { toast } from 'sonner';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { registerWidgetTexts, WIDGET_LOCALE } from '@/components/registerWidgetTexts';
import { invoke } from '@/lib/invoke';
import { stubResizeObserver } from '@/test/stubResizeObserver';
import { AuthProvider } from '@/session/AuthProvider';
import { storeAuthUser } from '@/session/authStore';
import { sessionFixture } from '@/test/fixtures';
import { PRELOAD_TIMEOUT_MS, preloadRoutes } from '@/test/preloadRoutes';
import { readInspectionKit, storeInspectionKit } from '@/kitInspection/inspectionKit';
import { ITEMS_FIRST, SCAN_FIRST, WEIGHING_FIRST } from './inspectionRun';
import { inspectionRoutes } from './routes';
import type { InspectedKit } from '@/kitInspection/types';

vi.mock('@/lib/invoke', () => ({ invoke: vi.fn() }));
vi.mock('sonner', () => ({ toast: { success: vi.fn(), error: vi.fn() } }));
vi.mock('@/kitInspection/InspectionGauge', () => ({
  GaugeValue: { Start: 0, Divergent: 250, Passed: 750 },
  InspectionGauge: ({ value }: { value: number }) => <div data-testid="inspection-gauge" data-value={value} />,
}));

const scanned: InspectedKit = {
  id: 1,
  name: 'Kit Laparoscopia',
  barcode: '76656c6d00000001',
  finalWeight: 4.2,
  kitItems: [{ id: 1, name: 'Pinça Kelly', weight: 0.12 }],
  location: { id: 1 },
  status: { id: 8 },
};
const earlier: InspectedKit = { ...scanned, id: 2, name: 'Kit Ortopedia', barcode: '76656c6d00000002' };

beforeAll(() => {
  stubResizeObserver();
  registerWidgetTexts();
});
beforeAll(() => preloadRoutes(inspectionRoutes, ['/inspection/step-1', '/inspection-light/step-1']), PRELOAD_TIMEOUT_MS);

beforeEach(() => {
  vi.mocked(invoke).mockReset();
  vi.mocked(toast.error).mockReset();
  const session = sessionFixture();
  session.user.location = { ...session.user.location, id: 2, name: 'Inspection' };
  storeAuthUser(session);
  vi.mocked(invoke).mockImplementation(async (command, args) => {
    if (command === 'get_scale_weight') return 4.2;
    const input = (args as { input: { entity: string; params?: string } }).input;
    if (command === 'get' && input.entity === 'kits') return { data: input.params?.includes('76656c6d00000001') ? [scanned] : [] };
    return { data: { id: 1 } };
  });
});

function open(path: string) {
  const router = createMemoryRouter([{ path: '/', children: inspectionRoutes }], { initialEntries: [path] });
  render(
    <PrimeReactProvider value={{ locale: WIDGET_LOCALE }}>
      <AuthProvider>
        <RouterProvider router={router} />
      </AuthProvider>
    </PrimeReactProvider>,
  );
  return router;
}

const user = () => userEvent.setup();
const path = (router: ReturnType<typeof open>) => router.state.location.pathname;

async function scan(code: string) {
  await screen.findByText('Leitura do QR Code');
  await user().keyboard(`${code}{Enter}`);
}

describe('inspection wizard', () => {
  it('goes scan, items, weighing, label under /stock/inspection too, and only the scanned kit reaches the label', async () => {
    const router = open('/stock/inspection');
    await waitFor(() => expect(path(router)).toBe('/stock/inspection/step-1'));
    await scan('76656c6d00000001');
    await waitFor(() => expect(path(router)).toBe('/stock/inspection/step-2'));
    const next = await screen.findByRole('button', { name: 'Continuar' });
    expect(next).toBeDisabled();
    await user().click(screen.getByRole('button', { name: 'Mover Todos para o Destino' }));
    await user().click(next);
    await waitFor(() => expect(path(router)).toBe('/stock/inspection/step-3'));
    await user().click(await screen.findByRole('button', { name: 'Avançar' }));
    await user().click(await screen.findByRole('button', { name: 'Continuar' }));
    await waitFor(() => expect(path(router)).toBe('/stock/inspection/step-4'));
    expect(await screen.findByRole('button', { name: 'Imprimir Etiqueta' })).toBeInTheDocument();
    expect(screen.getByTestId('kit-label')).toHaveTextContent('Kit Laparoscopia1 itens');
  });

  // The later steps compare with the stored kit: after the arrival at the inspection (place 2,
  // status 9) it must stand as the arrival left it, and as read when the arrival's save failed.
  it.each([
    ['the arrival saved', false, { location: { id: 2 }, status: { id: 9 } }],
    ['the arrival failed', true, { location: { id: 1 }, status: { id: 8 } }],
  ])('stores the scanned kit as it stands after its arrival when %s', async (_case, saveFails, standing) => {
    const answer = vi.mocked(invoke).getMockImplementation()!;
    vi.mocked(invoke).mockImplementation(async (command, args) => {
      if (command === 'save' && saveFails) throw 'Failed to save data';
      return answer(command, args);
    });
    const router = open('/inspection/step-1');
    await scan('76656c6d00000001');
    await waitFor(() => expect(path(router)).toBe('/inspection/step-2'));
    expect(readInspectionKit()).toEqual({ ...scanned, ...standing });
  });

  it('says "Kit não encontrado." for an unknown code and stays', async () => {
    const router = open('/inspection/step-1');
    await scan('76656c6dffffffff');
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('Kit não encontrado.'));
    expect(path(router)).toBe('/inspection/step-1');
  });

  it.each([
    ['/inspection/step-2', '/inspection/step-1'],
    ['/inspection/step-3', '/inspection/step-1'],
    ['/inspection/step-4', '/inspection/step-1'],
    ['/inspection-light/step-2', '/inspection-light/step-1'],
  ])('%s opened by its address with a kit left from an earlier visit goes to %s', async (start, expected) => {
    storeInspectionKit(earlier);
    const router = open(start);
    await waitFor(() => expect(path(router)).toBe(expected));
    expect(toast.error).toHaveBeenCalledWith(SCAN_FIRST);
    expect(screen.queryByRole('button', { name: 'Imprimir Etiqueta' })).toBeNull();
    expect(vi.mocked(invoke).mock.calls.filter(([command]) => command !== 'get')).toEqual([]);
  });

  it.each([
    ['/inspection/step-3', '/inspection/step-2', ITEMS_FIRST],
    ['/inspection/step-4', '/inspection/step-2', ITEMS_FIRST],
  ])('after a scan, jumping to %s goes back to %s', async (jump, expected, message) => {
    const router = open('/inspection/step-1');
    await scan('76656c6d00000001');
    await waitFor(() => expect(path(router)).toBe('/inspection/step-2'));
    await act(() => router.navigate(jump));
    await waitFor(() => expect(path(router)).toBe(expected));
    expect(toast.error).toHaveBeenCalledWith(message);
  });

  it('sends a label step opened before the weighing back to the weighing', async () => {
    const router = open('/inspection/step-1');
    await scan('76656c6d00000001');
    await user().click(await screen.findByRole('button', { name: 'Mover Todos para o Destino' }));
    await user().click(screen.getByRole('button', { name: 'Continuar' }));
    await waitFor(() => expect(path(router)).toBe('/inspection/step-3'));
    await act(() => router.navigate('/inspection/step-4'));
    await waitFor(() => expect(path(router)).toBe('/inspection/step-3'));
    expect(toast.error).toHaveBeenCalledWith(WEIGHING_FIRST);
  });

  it('sends the operator back to the scan when another kit was stored over the scanned one', async () => {
    const router = open('/inspection/step-1');
    await scan('76656c6d00000001');
    await waitFor(() => expect(path(router)).toBe('/inspection/step-2'));
    storeInspectionKit(earlier);
    await act(() => router.navigate('/inspection/step-1'));
    await act(() => router.navigate('/inspection/step-2'));
    await waitFor(() => expect(path(router)).toBe('/inspection/step-1'));
    expect(toast.error).toHaveBeenCalledWith(SCAN_FIRST);
  });

  it('leaves the operator where they went when the scan step was left while its saves ran', async () => {
    let arrive: () => void = () => undefined;
    const answer = vi.mocked(invoke).getMockImplementation()!;
    vi.mocked(invoke).mockImplementation(async (command, args) => {
      if (command === 'save') await new Promise<void>((resolve) => (arrive = resolve));
      return answer(command, args);
    });
    const router = open('/inspection/step-1');
    await scan('76656c6d00000001');
    await waitFor(() => expect(vi.mocked(invoke).mock.calls.some(([command]) => command === 'save')).toBe(true));
    await act(() => router.navigate('/'));
    // the location save answers late, then the status save too
    await act(async () => arrive());
    await waitFor(() => expect(vi.mocked(invoke).mock.calls.filter(([command]) => command === 'save')).toHaveLength(2));
    await act(async () => arrive());
    await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(path(router)).toBe('/');
    expect(toast.error).not.toHaveBeenCalled();
  });

  it('ends the light inspection at the dashboard', async () => {
    const router = open('/inspection-light/step-1');
    await scan('76656c6d00000001');
    await waitFor(() => expect(path(router)).toBe('/inspection-light/step-2'));
    await user().click(await screen.findByRole('button', { name: 'Avançar' }));
    await user().click(await screen.findByRole('button', { name: 'Finalizar' }));
    await waitFor(() => expect(path(router)).toBe('/'));
    expect(toast.success).toHaveBeenCalledWith('Kit inspecionado com sucesso!');
  });
});
