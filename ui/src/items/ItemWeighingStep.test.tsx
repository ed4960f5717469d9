import 'fake-indexeddb/auto';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { toast } from 'sonner';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '@/lib/invoke';
import { clearItemsDatabase, itemsDatabase, writePendingItem } from './ItemsDatabase';
import { ItemWeighingStep, WEIGHT_NOT_STORED } from './ItemWeighingStep';

vi.mock('sonner', () => ({ toast: { error: vi.fn(), success: vi.fn() } }));
vi.mock('@/lib/invoke', () => ({ invoke: vi.fn() }));
// The scale is not the subject here: its step is reduced to an accepted weighing and the continue button.
vi.mock('@/weighing/WeighingStep', () => import('@/test/weighingStepStub'));

function renderStep() {
  const router = createMemoryRouter(
    [
      { path: '/register/item/step-4', element: <ItemWeighingStep /> },
      { path: '/stock/items', element: <p>itens</p> },
    ],
    { initialEntries: ['/register/item/step-4'] },
  );
  render(<RouterProvider router={router} />);
  return router;
}

const createdBodies = () =>
  vi
    .mocked(invoke)
    .mock.calls.filter(([command]) => command === 'save')
    .map(([, args]) => (args as { input: { body: Record<string, unknown> } }).input.body);

beforeEach(async () => {
  vi.restoreAllMocks();
  vi.mocked(toast.error).mockReset();
  vi.mocked(invoke).mockReset();
  vi.mocked(invoke).mockResolvedValue({ data: { id: 40 } });
  await clearItemsDatabase();
  await writePendingItem({ name: 'Pinça', barcode: '76656c6d-A1' });
});

describe('item weighing "Finalizar"', () => {
  it('creates nothing while the weight could not be stored, and creates the item with it once it is', async () => {
    const user = userEvent.setup();
    const update = itemsDatabase.items.update.bind(itemsDatabase.items);
    const failing = vi.spyOn(itemsDatabase.items, 'update').mockRejectedValue(new Error('QuotaExceededError'));
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const router = renderStep();
    await user.click(screen.getByRole('button', { name: 'pesar' }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith(WEIGHT_NOT_STORED));
    await user.click(screen.getByRole('button', { name: 'Finalizar' }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledTimes(2));
    expect(createdBodies()).toEqual([]);
    expect(router.state.location.pathname).toBe('/register/item/step-4');

    failing.mockImplementation(update);
    await waitFor(() => expect(screen.getByRole('button', { name: 'Finalizar' })).toBeEnabled());
    await user.click(screen.getByRole('button', { name: 'Finalizar' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/stock/items'));
    expect(createdBodies()).toEqual([expect.objectContaining({ name: 'Pinça', weight: 4.3, weightMeasures: [4.2, 4.3, 4.4] })]);
  });
});
