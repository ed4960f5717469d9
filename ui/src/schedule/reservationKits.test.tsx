import 'fake-indexeddb/auto';
import { act, render, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { PrimeReactProvider } from 'primereact/api';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { registerWidgetTexts, WIDGET_LOCALE } from '@/components/registerWidgetTexts';
import { invoke } from '@/lib/invoke';
import { storeAuthUser } from '@/session/authStore';
import { sessionFixture } from '@/test/fixtures';
import { toast } from 'sonner';
import { surgeriesDb } from '@/surgeries/SurgeriesDatabase';
import { KITS_NOT_STORED, ReservationKitsStep } from './ReservationKitsStep';
import { ReservationSummaryStep } from './ReservationSummaryStep';
import { useKitAvailability, type PendingState } from './useReservation';
import type { PendingReservation } from '@/surgeries/SurgeriesDatabase';
import type { SurgeryKit, SurgeryRecord } from '@/surgeries/types';

vi.mock('@/lib/invoke', () => ({ invoke: vi.fn() }));
vi.mock('sonner', () => ({ toast: { error: vi.fn(), success: vi.fn() } }));

const at = (text: string) => new Date(`2024-05-${text}:00-03:00`);

// Kit Cardio is booked on the 22nd from 10:00 to 12:00; Kit Laparoscopia is always free.
const cardio: SurgeryKit = {
  id: 3,
  name: 'Kit Cardio',
  surgeries: [{ id: 9, startDate: at('22T10:00').toISOString(), endDate: at('22T12:00').toISOString() }],
};
const laparoscopia: SurgeryKit = { id: 1, name: 'Kit Laparoscopia', surgeries: [] };

const monday: PendingReservation = { id: 1, new: 1, name: 'Artroplastia', startDate: at('20T09:00'), endDate: at('20T10:00') };
const wednesday: PendingReservation = { ...monday, startDate: at('22T10:00'), endDate: at('22T11:00') };

// Kit reads answer in the order they are asked, each when the test lets it. The page reads the kits and the
// surgeries of the window apart; `answer` gives both from kits that carry their surgeries.
function kitReads() {
  type Read = { entity: string; resolve: (reply: unknown) => void };
  const pending: Read[] = [];
  const saves: Array<Record<string, unknown>> = [];
  vi.mocked(invoke).mockImplementation((command, args) => {
    const input = (args as { input: Record<string, unknown> }).input;
    if (command === 'save') {
      saves.push(input);
      return Promise.resolve({ data: { id: 40 } });
    }
    return new Promise((resolve) => pending.push({ entity: String(input.entity), resolve }));
  });
  const page = (data: unknown[]) => ({ data, meta: { pagination: { page: 1, pageSize: 100, pageCount: 1, total: data.length } } });
  const take = (entity: string) =>
    pending.splice(
      pending.findIndex((read) => read.entity === entity),
      1,
    )[0];
  const answer = async (kits: SurgeryKit[]) => {
    await waitFor(() => expect(pending.map((read) => read.entity).sort()).toEqual(['kits', 'surgeries']));
    const surgeries = new Map<string, SurgeryRecord>();
    for (const kit of kits)
      for (const surgery of kit.surgeries ?? []) {
        const known = surgeries.get(String(surgery.id)) ?? { ...surgery, kits: [] };
        surgeries.set(String(surgery.id), { ...known, kits: [...(known.kits as SurgeryKit[]), { id: kit.id }] });
      }
    take('kits').resolve(page(kits.map(({ surgeries: _, ...kit }) => kit)));
    take('surgeries').resolve(page([...surgeries.values()]));
  };
  return { answer, saves, waiting: () => pending.filter((read) => read.entity === 'kits').length };
}

// The wizard hands each step the pending reservation as stored; `movePending` stands for a change made in step 1.
let movePending: (pending: PendingState) => void = () => undefined;
function KitsStep({ initial = monday }: { initial?: PendingReservation }) {
  const [pending, setPending] = useState<PendingState>(initial);
  movePending = setPending;
  const availability = useKitAvailability(pending, 0);
  return <ReservationKitsStep pending={pending} availability={availability} />;
}

function renderAt(element: JSX.Element, step = 2) {
  const router = createMemoryRouter(
    [
      { path: '/schedule/new/:step', element },
      { path: '/schedule/success', element: null },
    ],
    { initialEntries: [`/schedule/new/step-${step}`] },
  );
  render(
    <PrimeReactProvider value={{ locale: WIDGET_LOCALE }}>
      <RouterProvider router={router} />
    </PrimeReactProvider>,
  );
  return router;
}

beforeAll(() => registerWidgetTexts());
beforeEach(() => {
  vi.mocked(invoke).mockReset();
  storeAuthUser(sessionFixture());
});

describe('kit step while the kits of new dates are read', () => {
  it('shows the loader, never the kits free at the dates before', async () => {
    const reads = kitReads();
    renderAt(<KitsStep />);
    await reads.answer([laparoscopia, cardio]);
    expect(await screen.findByText('Kit Cardio')).toBeInTheDocument();
    expect(screen.getByText('Kit Laparoscopia')).toBeInTheDocument();

    // Step 1 moved the surgery to Wednesday, when Kit Cardio is booked; that read has not answered yet.
    act(() => movePending(wednesday));
    await waitFor(() => expect(reads.waiting()).toBe(1));
    expect(screen.getByRole('status', { name: 'Carregando' })).toBeInTheDocument();
    expect(screen.queryByText('Kit Cardio')).not.toBeInTheDocument();
    expect(screen.queryByText('Kit Laparoscopia')).not.toBeInTheDocument();

    await reads.answer([laparoscopia, cardio]);
    expect(await screen.findByText('Kit Laparoscopia')).toBeInTheDocument();
    expect(screen.queryByText('Kit Cardio')).not.toBeInTheDocument();
    expect(screen.queryByRole('status', { name: 'Carregando' })).not.toBeInTheDocument();
  });
});

describe('kit step "Continuar"', () => {
  it('stays on the step and says so while the choice cannot be stored, and goes on once it is', async () => {
    vi.mocked(toast.error).mockReset();
    await surgeriesDb.surgeries.clear();
    // The step is handed a choice the store does not hold yet.
    await surgeriesDb.surgeries.add(monday);
    const chosen = { ...monday, kits: [1] };
    const store = surgeriesDb.surgeries.update.bind(surgeriesDb.surgeries);
    const failing = vi.spyOn(surgeriesDb.surgeries, 'update').mockRejectedValue(new Error('QuotaExceededError'));
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const reads = kitReads();
    const router = renderAt(<KitsStep initial={chosen} />);
    await reads.answer([laparoscopia, cardio]);
    const user = userEvent.setup();
    await screen.findByText('Kits selecionados: 1');
    const next = screen.getByRole('button', { name: 'Continuar' });
    await user.click(next);
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith(KITS_NOT_STORED));
    await waitFor(() => expect(next).toBeEnabled());
    expect(router.state.location.pathname).toBe('/schedule/new/step-2');

    failing.mockImplementation(store);
    await user.click(next);
    await waitFor(() => expect(router.state.location.pathname).toBe('/schedule/new/step-3'));
    expect((await surgeriesDb.surgeries.get(1))?.kits).toEqual([1]);
    failing.mockRestore();
  });
});

describe('summary of a reservation whose kits were booked meanwhile', () => {
  const chosen: PendingReservation = { ...wednesday, kits: [1, 3] };

  it('names the chosen kit that is no longer free and keeps "Finalizar" disabled', async () => {
    kitReads();
    const availability = { kits: [laparoscopia, cardio], available: [laparoscopia], selected: [laparoscopia] };
    renderAt(<ReservationSummaryStep pending={chosen} availability={availability} />, 3);
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Estes kits não estão mais disponíveis no horário da cirurgia: Kit Cardio. Volte e escolha os kits novamente.',
    );
    expect(screen.getByRole('button', { name: 'Finalizar' })).toBeDisabled();
  });

  it('checks the kits again at "Finalizar" and saves nothing when one was booked since', async () => {
    const reads = kitReads();
    // Both were free when the summary was drawn.
    const availability = { kits: [laparoscopia, { ...cardio, surgeries: [] }], available: [laparoscopia, cardio], selected: [] };
    const router = renderAt(<ReservationSummaryStep pending={chosen} availability={availability} />, 3);
    await userEvent.setup().click(await screen.findByRole('button', { name: 'Finalizar' }));
    await reads.answer([laparoscopia, cardio]);
    expect(await screen.findByRole('alert')).toHaveTextContent('Kit Cardio');
    expect(screen.getByRole('button', { name: 'Finalizar' })).toBeDisabled();
    expect(reads.saves).toEqual([]);
    expect(router.state.location.pathname).toBe('/schedule/new/step-3');
  });

  it('saves the surgery with every chosen kit and the flags of a new record', async () => {
    const reads = kitReads();
    const free = { ...cardio, surgeries: [] };
    const availability = { kits: [laparoscopia, free], available: [laparoscopia, free], selected: [] };
    const router = renderAt(<ReservationSummaryStep pending={chosen} availability={availability} />, 3);
    await userEvent.setup().click(await screen.findByRole('button', { name: 'Finalizar' }));
    await reads.answer([laparoscopia, free]);
    await waitFor(() => expect(router.state.location.pathname).toBe('/schedule/success'));
    const surgery = reads.saves.find((input) => input.entity === 'surgeries')!;
    expect(surgery.id).toBeUndefined();
    expect(surgery.body).toMatchObject({ kits: [1, 3], isCancelled: false, isChecked: false, kitsReleased: false });
  });
});
