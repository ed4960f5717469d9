import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { toast } from 'sonner';
import { invoke } from '@/lib/invoke';
import { storeAuthUser } from '@/session/authStore';
import { sessionFixture } from '@/test/fixtures';
import { PRELOAD_TIMEOUT_MS, preloadRoutes } from '@/test/preloadRoutes';
import { chooseKits, markKitWeighed } from './roomFlow';
import { surgeryRoutes } from './routes';

vi.mock('@/lib/invoke', () => ({ invoke: vi.fn() }));
vi.mock('sonner', () => ({ toast: { success: vi.fn(), error: vi.fn(), info: vi.fn() } }));

const kit = { id: 31, name: 'Kit A', location: { id: 7 }, status: { id: 2 } };
const surgery = { id: 5, startedAt: '2024-03-15T12:00:00.000Z', isChecked: true, kits: [kit], location: { id: 7, name: 'Sala 1' } };

beforeAll(() => preloadRoutes(surgeryRoutes, ['/surgery-room/5/step-4']), PRELOAD_TIMEOUT_MS);

// The content service: up, or stopped, when every call fails.
let serviceUp = true;

beforeEach(() => {
  serviceUp = true;
  vi.mocked(toast.error).mockReset();
  vi.mocked(invoke).mockReset();
  vi.mocked(invoke).mockImplementation(async (command, args) => {
    if (!serviceUp) throw 'error sending request';
    const input = (args as { input: { entity: string; body?: Record<string, unknown> } }).input;
    if (command === 'get' && input.entity === 'surgeries') return { data: surgery };
    if (command === 'save' && input.entity === 'surgeries') return { data: { ...surgery, endedAt: input.body?.endedAt } };
    return { data: { id: kit.id } };
  });
  storeAuthUser(sessionFixture());
  chooseKits(surgery.id, [kit]);
  markKitWeighed(kit.id, surgery.id);
});

function openLastStep() {
  const wizard = surgeryRoutes.find((route) => route.path === 'surgery-room/:id')!;
  const router = createMemoryRouter([wizard, { path: 'surgery-room', element: <p>salas</p> }], {
    initialEntries: ['/surgery-room/5/step-4'],
  });
  render(<RouterProvider router={router} />);
}

describe('surgery room "Finalizar"', () => {
  it('keeps the wizard as it was when the finish fails with the service stopped, and finishes on the next try', async () => {
    openLastStep();
    await screen.findByText('Todos os kits foram utilizados na cirurgia.');
    serviceUp = false;
    const finish = screen.getByRole('button', { name: 'Finalizar' });
    await userEvent.click(finish);
    await waitFor(() => expect(toast.error).toHaveBeenCalled());
    await waitFor(() => expect(finish).toBeEnabled());
    expect(screen.queryByText('Não foi possível carregar a cirurgia. Tente novamente.')).not.toBeInTheDocument();
    expect(screen.getByText('Todos os kits foram utilizados na cirurgia.')).toBeInTheDocument();

    serviceUp = true;
    await userEvent.click(finish);
    expect(await screen.findByText('salas')).toBeInTheDocument();
  });
});
