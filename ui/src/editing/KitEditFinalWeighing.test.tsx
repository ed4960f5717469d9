import 'fake-indexeddb/auto';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { toast } from 'sonner';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { confirmKitEdit } from './confirmKitEdit';
import { KIT_EDIT_NOT_CONFIRMED, KitEditFinalWeighing } from './KitEditFinalWeighing';
import { readFinalWeighting, storeDeletedItems } from './editStorage';

vi.mock('sonner', () => ({ toast: { error: vi.fn(), success: vi.fn() } }));
vi.mock('./confirmKitEdit', () => ({ confirmKitEdit: vi.fn() }));
// The scale is not the subject here: its step is reduced to the continue button it hands back.
vi.mock('@/weighing/WeighingStep', () => import('@/test/weighingStepStub'));

function renderStep() {
  const router = createMemoryRouter(
    [
      { path: '/stock/edit/kit/:id/step-3/step-2', element: <KitEditFinalWeighing kitId={7} /> },
      { path: '/stock/kits', element: <p>lista</p> },
    ],
    { initialEntries: ['/stock/edit/kit/7/step-3/step-2'] },
  );
  render(<RouterProvider router={router} />);
  return router;
}

beforeEach(() => {
  vi.mocked(confirmKitEdit).mockReset();
  vi.mocked(toast.error).mockReset();
});

describe('KitEditFinalWeighing', () => {
  it.each([
    ['a confirmation that throws', () => Promise.reject(new Error('IndexedDB closed')), KIT_EDIT_NOT_CONFIRMED],
    ['a confirmation that fails', async () => ({ ok: false as const, failed: 'Pinça' }), 'Não foi possível salvar Pinça. Tente novamente.'],
  ])('after %s "Finalizar" is back, with the error shown, and a new press tries again', async (_name, outcome, message) => {
    const user = userEvent.setup();
    vi.mocked(confirmKitEdit).mockImplementationOnce(outcome).mockResolvedValueOnce({ ok: true });
    const router = renderStep();
    await user.click(screen.getByRole('button', { name: 'Finalizar' }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith(message));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Finalizar' })).toBeEnabled());
    await user.click(screen.getByRole('button', { name: 'Finalizar' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/stock/kits'));
    expect(confirmKitEdit).toHaveBeenCalledTimes(2);
  });

  it('"Finalizar" pressed at once after the weighing confirms with that weighing', async () => {
    const user = userEvent.setup();
    storeDeletedItems(7, [5]);
    let weighing: ReturnType<typeof readFinalWeighting>;
    vi.mocked(confirmKitEdit).mockImplementation(async (kitId) => {
      weighing = readFinalWeighting(kitId);
      return { ok: true };
    });
    renderStep();
    await user.click(screen.getByRole('button', { name: 'pesar' }));
    await user.click(screen.getByRole('button', { name: 'Finalizar' }));
    await waitFor(() => expect(confirmKitEdit).toHaveBeenCalledTimes(1));
    expect(weighing).toEqual({ kitId: 7, finalWeight: 4.3, finalWeightMeasures: [4.2, 4.3, 4.4] });
  });
});
