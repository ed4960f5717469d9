import { afterAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { toast } from 'sonner';
import { invoke } from '@/lib/invoke';
import { showToastAfterReload } from '@/lib/toastAfterReload';
import { storeAuthUser } from '@/session/authStore';
import { sessionFixture } from '@/test/fixtures';
import { toCalendarEvent } from './toCalendarEvent';
import { dateRangeParts, noticeText } from './surgeryTexts';
import { SurgeryDetails } from './SurgeryDetails';
import { CANCEL_FAILED, SurgeryCancelDialog } from '@/kits/SurgeryCancelDialog';

const previousZone = process.env.TZ;
process.env.TZ = 'America/Sao_Paulo';
afterAll(() => {
  process.env.TZ = previousZone;
});

vi.mock('@/lib/invoke', () => ({ invoke: vi.fn() }));
vi.mock('sonner', () => ({ toast: { success: vi.fn(), error: vi.fn() } }));

const record = {
  id: 7,
  name: 'Artroscopia',
  description: 'Joelho direito',
  startDate: '2024-05-31T13:00:00.000Z',
  endDate: '2024-05-31T15:30:00.000Z',
  notifyAt: '2024-05-31T11:30:00.000Z',
  mainDoctor: 'Dr. Lima',
  medicalTeam: ['Ana', 'Bia'],
  surgeryType: { id: 1, name: 'Eletiva', color: '#0ea5e9' },
  location: { id: 5, name: 'Sala 1', department: { id: 1, name: 'Centro Norte' } },
  kits: [{ id: 1, name: 'Kit A' }],
  isChecked: true,
  kitsReleased: false,
  isCancelled: false,
};

describe('toCalendarEvent', () => {
  it('turns the planned times into dates and keeps every other field as it is', () => {
    const event = toCalendarEvent(record);
    expect(event.title).toBe('Artroscopia');
    expect(event.start).toEqual(new Date('2024-05-31T13:00:00.000Z'));
    expect(event.end).toEqual(new Date('2024-05-31T15:30:00.000Z'));
    const { name: _name, startDate: _start, endDate: _end, ...rest } = record;
    expect(event.resource).toEqual(rest);
    expect(event.resource.location).toBe(record.location);
  });

  it('accepts dates as they are and leaves a missing end absent', () => {
    const start = new Date(2024, 4, 1, 8, 0);
    const event = toCalendarEvent({ id: 'local', name: 'Rascunho', startDate: start, endDate: null });
    expect(event.start).toEqual(start);
    expect(event.end).toBeUndefined();
  });
});

describe('schedule line', () => {
  const join = (parts: { text: string }[]) => parts.map((part) => part.text).join(' ');

  it.each([
    ['same day', new Date(2024, 4, 31, 10, 0), new Date(2024, 4, 31, 12, 30), 'Sexta-feira, 31 de maio - 10:00 até 12:30'],
    [
      'ends next day',
      new Date(2024, 4, 31, 22, 0),
      new Date(2024, 5, 1, 1, 15),
      'Sexta-feira, 31 de maio - 22:00 até Sábado, 01 de junho - 01:15',
    ],
    ['no end', new Date(2024, 4, 31, 22, 0), undefined, 'Sexta-feira, 31 de maio - 22:00 - Em andamento'],
  ])('%s', (_name, start, end, expected) => {
    expect(join(dateRangeParts(start, end))).toBe(expected);
  });

  it('reads in local time: 13:00 UTC is 10:00 in São Paulo', () => {
    expect(join(dateRangeParts(new Date('2024-05-31T13:00:00Z'), new Date('2024-05-31T23:30:00Z')))).toBe(
      'Sexta-feira, 31 de maio - 10:00 até 20:30',
    );
  });
});

describe('reminder notice', () => {
  const start = new Date(2024, 4, 31, 10, 0);
  it.each([
    [90, 'Notificar 1 hora(s) e 30 minuto(s) antes da cirurgia'],
    [120, 'Notificar 2 hora(s) antes da cirurgia'],
    [45, 'Notificar 45 minuto(s) antes da cirurgia'],
    [15.9, 'Notificar 15 minuto(s) antes da cirurgia'],
    [0, 'Notificar no início da cirurgia'],
  ])('%s minutes before', (minutes, expected) => {
    expect(noticeText(new Date(start.getTime() - minutes * 60_000), start)).toBe(expected);
  });

  it('is absent without a reminder time', () => {
    expect(noticeText(null, start)).toBeUndefined();
  });
});

describe('SurgeryDetails', () => {
  it('draws nothing without a start', () => {
    const { container } = render(<SurgeryDetails event={{ resource: {} }} />);
    expect(container).toBeEmptyDOMElement();
  });

  it('shows schedule, place, team, flags and the notice', () => {
    render(<SurgeryDetails event={toCalendarEvent(record)} />);
    expect(screen.getByText('Centro Norte')).toBeInTheDocument();
    expect(screen.getByText('Sala 1')).toBeInTheDocument();
    expect(screen.getByText('Eletiva')).toBeInTheDocument();
    expect(screen.getByText('Ana | Bia')).toBeInTheDocument();
    expect(screen.getByText('Joelho direito')).toBeInTheDocument();
    expect(screen.getByText('Verificada').nextSibling).toHaveTextContent('Sim');
    expect(screen.getByText('Kits Liberados').nextSibling).toHaveTextContent('Não');
    expect(screen.getByText('Notificar 1 hora(s) e 30 minuto(s) antes da cirurgia')).toBeInTheDocument();
    expect(screen.queryByText('Realização:')).not.toBeInTheDocument();
  });

  it('prefers the chosen department and shows a running surgery and a cancellation without notice', () => {
    const event = toCalendarEvent({
      ...record,
      department: { id: 2, name: 'Centro Sul' },
      startedAt: '2024-05-31T13:10:00Z',
      isCancelled: true,
      cancellationReason: 'Paciente sem jejum',
    });
    render(<SurgeryDetails event={event} />);
    expect(screen.getByText('Centro Sul')).toBeInTheDocument();
    expect(screen.getByText('Realização:').parentElement).toHaveTextContent('- Em andamento');
    expect(screen.getByText('Cirurgia Cancelada')).toBeInTheDocument();
    expect(screen.getByText('Paciente sem jejum')).toBeInTheDocument();
    expect(screen.queryByText(/Notificar/)).not.toBeInTheDocument();
  });
});

describe('SurgeryCancelDialog', () => {
  const reload = vi.fn();
  beforeEach(() => {
    vi.mocked(invoke).mockReset();
    vi.mocked(toast.success).mockReset();
    vi.mocked(toast.error).mockReset();
    reload.mockReset();
    Object.defineProperty(window, 'location', { value: { ...window.location, reload }, configurable: true });
    storeAuthUser(sessionFixture());
  });

  // Pasted rather than typed key by key: the same input events, far fewer renders.
  async function typeReason(text: string) {
    const user = userEvent.setup();
    await user.click(screen.getByPlaceholderText('Informe o motivo do cancelamento'));
    await user.paste(text);
  }

  it('keeps the button disabled under 10 characters', async () => {
    render(<SurgeryCancelDialog surgeryId={7} open />);
    await typeReason('123456789');
    expect(screen.getByRole('button', { name: 'Cancelar Cirurgia' })).toBeDisabled();
    await typeReason('0');
    expect(screen.getByRole('button', { name: 'Cancelar Cirurgia' })).toBeEnabled();
  });

  it('saves only the cancellation, then reloads the page and confirms on the page loaded next', async () => {
    vi.mocked(invoke).mockResolvedValue({ data: { id: 7 } });
    render(<SurgeryCancelDialog surgeryId={7} open />);
    await typeReason('Paciente sem jejum');
    await userEvent.click(screen.getByRole('button', { name: 'Cancelar Cirurgia' }));
    await waitFor(() => expect(reload).toHaveBeenCalled());
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(invoke).toHaveBeenCalledWith('save', {
      input: { entity: 'surgeries', id: '7', body: { isCancelled: true, cancellationReason: 'Paciente sem jejum' } },
      token: 'jwt-token',
    });
    // A toast before the reload would go with the old page.
    expect(toast.success).not.toHaveBeenCalled();
    showToastAfterReload();
    expect(toast.success).toHaveBeenCalledWith('Cirurgia cancelada com sucesso!');
    showToastAfterReload();
    expect(toast.success).toHaveBeenCalledTimes(1);
  });

  it('shows an error on a failed save and stays open with the reason', async () => {
    vi.mocked(invoke).mockRejectedValue('Failed to fetch data from Strapi: 500');
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    render(<SurgeryCancelDialog surgeryId="7" open />);
    await typeReason('Paciente sem jejum');
    await userEvent.click(screen.getByRole('button', { name: 'Cancelar Cirurgia' }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith(CANCEL_FAILED));
    expect(reload).not.toHaveBeenCalled();
    expect(screen.getByPlaceholderText('Informe o motivo do cancelamento')).toHaveValue('Paciente sem jejum');
    expect(screen.getByRole('button', { name: 'Cancelar Cirurgia' })).toBeEnabled();
  });

  it('starts closed unless asked', () => {
    render(<SurgeryCancelDialog surgeryId={7} />);
    expect(screen.queryByText('Você tem certeza que deseja cancelar essa cirurgia?')).not.toBeInTheDocument();
  });
});
