import 'fake-indexeddb/auto';
import { render, screen, waitFor } from '@testing-library/react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { PrimeReactProvider } from 'primereact/api';
import { beforeAll, expect, it, vi } from 'vitest';
import { registerWidgetTexts, WIDGET_LOCALE } from '@/components/registerWidgetTexts';
import { invoke } from '@/lib/invoke';
import { ReservationSchedulingStep } from './ReservationSchedulingStep';
import type { PendingReservation } from '@/surgeries/SurgeriesDatabase';

vi.mock('@/lib/invoke', () => ({ invoke: vi.fn() }));

beforeAll(() => registerWidgetTexts());

const draft: PendingReservation = {
  id: 1,
  new: 1,
  name: 'Artroplastia',
  surgeryType: '1',
  description: 'Joelho',
  department: '2',
  location: '5',
  mainDoctor: 'Dra. Lima',
  medicalSpecialty: '1',
  medicalTeam: ['Ana'],
  startDate: new Date('2024-05-22T09:00:00-03:00'),
  endDate: new Date('2024-05-22T10:00:00-03:00'),
};

const list = (data: Array<Record<string, unknown>>) => ({
  data,
  meta: { pagination: { page: 1, pageSize: 100, pageCount: 1, total: data.length } },
});

it('keeps "Continuar" disabled after going back until the chosen department\'s rooms are read, then goes on', async () => {
  let answerRooms: () => void = () => undefined;
  vi.mocked(invoke).mockImplementation((command, args) => {
    const { entity } = (args as { input: { entity: string } }).input;
    if (command !== 'get') return Promise.resolve({ data: { id: 1 } });
    if (entity === 'locations') return new Promise((resolve) => (answerRooms = () => resolve(list([{ id: 5, name: 'Sala 1' }]))));
    if (entity === 'departments') return Promise.resolve(list([{ id: 2, name: 'Centro Norte' }]));
    return Promise.resolve(list([{ id: 1, name: 'Ortopedia', label: 'Ortopedia' }]));
  });
  const router = createMemoryRouter(
    [
      { path: '/schedule/new/step-1', element: <ReservationSchedulingStep pending={draft} /> },
      { path: '/schedule/new/step-2', element: <p>kits</p> },
    ],
    { initialEntries: ['/schedule/new/step-1?back'] },
  );
  render(
    <PrimeReactProvider value={{ locale: WIDGET_LOCALE }}>
      <RouterProvider router={router} />
    </PrimeReactProvider>,
  );

  await waitFor(() => expect(screen.getByLabelText('Nome da Cirurgia')).toHaveValue('Artroplastia'));
  const next = screen.getByRole('button', { name: 'Continuar' });
  // The room of the draft cannot be checked yet: a tap now would refuse it as missing.
  await waitFor(() =>
    expect(vi.mocked(invoke).mock.calls.some(([, a]) => (a as { input: { entity: string } }).input.entity === 'locations')).toBe(true),
  );
  expect(next).toBeDisabled();

  answerRooms();
  await waitFor(() => expect(next).toBeEnabled());
  next.click();
  await waitFor(() => expect(router.state.location.pathname).toBe('/schedule/new/step-2'));
  expect(screen.queryByText('O campo Sala de Cirurgia é obrigatório')).toBeNull();
});
