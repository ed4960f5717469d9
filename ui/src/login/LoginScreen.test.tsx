import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter, Route, Routes } from 'react-router';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { stubResizeObserver } from '@/test/stubResizeObserver';
import type { AuthOutput } from '@/lib/records';

const invoke = vi.fn();
vi.mock('@/lib/invoke', () => ({ invoke: (...args: unknown[]) => invoke(...args) }));
const toast = { success: vi.fn(), error: vi.fn() };
vi.mock('sonner', () => ({ toast }));

const face = { descriptor: Array.from({ length: 128 }, (_, i) => i / 100), imageBase64: 'data:image/webp;base64,UklGRg==' };
// The camera loop has its own tests; here a button stands for a recognised face.
vi.mock('./FaceCapture', () => ({
  FaceCapture: ({ onFaceDetected }: { onFaceDetected: (f: typeof face) => void }) => (
    <button onClick={() => onFaceDetected(face)}>rosto</button>
  ),
}));

// The face networks are not loaded here; their warm-up has nothing to do.
vi.mock('@/lib/faceLibrary', () => ({ warmFaceDetection: () => Promise.resolve() }));

const { LoginScreen } = await import('./LoginScreen');
const { AuthProvider } = await import('@/session/AuthProvider');

const location = { id: 7, name: 'Estoque', department: { id: 2, name: 'CME' }, module_role: { always_connected: true } };
const withFace: AuthOutput = {
  jwt: 'jwt-ana',
  user: { id: 11, name: 'Ana', email: 'ana@h', user_media: { id: 4, descriptor: face.descriptor }, location },
};
const withoutFace: AuthOutput = { jwt: 'jwt-bia', user: { id: 12, name: 'Bia', email: 'bia@h', user_media: null, location } };

function mount() {
  localStorage.setItem('config', JSON.stringify({ location: '7' }));
  render(
    <AuthProvider>
      <MemoryRouter initialEntries={['/login']}>
        <Routes>
          <Route path="/login" element={<LoginScreen />} />
          <Route path="/" element={<p>painel</p>} />
        </Routes>
      </MemoryRouter>
    </AuthProvider>,
  );
}

async function typeCredentials(user = 'ana', password = 'segredo') {
  await userEvent.type(screen.getByPlaceholderText('Insira seu usuário'), user);
  await userEvent.type(screen.getByPlaceholderText('Insira sua senha'), password);
  await userEvent.click(screen.getByRole('button', { name: 'Login' }));
}

beforeAll(stubResizeObserver);

// A server that answers: the config record reads, the login command replies as given.
function answering(login: () => Promise<unknown>) {
  return (command: string, args?: { input?: { entity?: string } }) =>
    command === 'get' && args?.input?.entity === 'config' ? Promise.resolve({ data: {} }) : login();
}

const stored = () => JSON.parse(localStorage.getItem('authUser') ?? 'null');

describe('password login', () => {
  beforeEach(() => {
    invoke.mockReset();
    toast.success.mockReset();
    toast.error.mockReset();
  });

  it('stores the session of a user with a face and opens the dashboard, sending the location as a number', async () => {
    invoke.mockResolvedValue(withFace);
    mount();
    await typeCredentials();
    expect(await screen.findByText('painel')).toBeInTheDocument();
    expect(invoke).toHaveBeenCalledWith('authenticate', { input: { identifier: 'ana', password: 'segredo', location: 7 } });
    expect(stored()).toEqual(withFace);
  });

  it.each([
    ['a refused login', answering(() => Promise.reject('Failed to fetch data from Strapi: 400'))],
    ['a login answer without a location', () => Promise.resolve({ ...withFace, user: { ...withFace.user, location: undefined } })],
  ])('shows one message for %s and stores nothing', async (_case, reply) => {
    invoke.mockImplementation(reply);
    mount();
    await typeCredentials();
    expect(await screen.findByText('Credenciais inválidas ou usuário não autorizado!')).toBeInTheDocument();
    expect(stored()).toBeNull();
  });

  it('says that the server cannot be reached when it does not answer, not that the password is wrong', async () => {
    invoke.mockRejectedValue('error sending request: Connection refused');
    mount();
    await typeCredentials();
    expect(await screen.findByText('Não foi possível conectar ao servidor.')).toBeInTheDocument();
    expect(screen.queryByText('Credenciais inválidas ou usuário não autorizado!')).not.toBeInTheDocument();
    expect(stored()).toBeNull();
  });

  it('keeps "Login" disabled until both fields hold text, and shows the password on request', async () => {
    mount();
    const login = screen.getByRole('button', { name: 'Login' });
    expect(login).toBeDisabled();
    await userEvent.type(screen.getByPlaceholderText('Insira seu usuário'), 'ana');
    expect(login).toBeDisabled();
    const password = screen.getByPlaceholderText('Insira sua senha');
    await userEvent.type(password, 'x');
    expect(login).toBeEnabled();
    expect(password).toHaveAttribute('type', 'password');
    await userEvent.click(screen.getByRole('switch'));
    expect(password).toHaveAttribute('type', 'text');
  });
});

describe('logins against a service that hangs', () => {
  const hanging = () => new Promise<never>(() => {});
  beforeEach(() => {
    invoke.mockReset();
    toast.error.mockReset();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  // The limits are what an operator waits at the kiosk, so they stand here as numbers.
  it.each([
    ['the login', hanging, 15_000],
    [
      'the check after a failed login',
      (command: string) => (command === 'authenticate' ? Promise.reject('error sending request') : hanging()),
      5_000,
    ],
  ])('shows at once that it is working and tells the hang when %s does not answer', async (_case, reply, limit) => {
    invoke.mockImplementation(reply);
    mount();
    await userEvent.type(screen.getByPlaceholderText('Insira seu usuário'), 'ana');
    await userEvent.type(screen.getByPlaceholderText('Insira sua senha'), 'segredo');
    const login = screen.getByRole('button', { name: 'Login' });
    // Only the time limits' clock is held back: React and the widgets keep their own.
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    await act(async () => fireEvent.click(login));
    expect(login).toBeDisabled();
    expect(login).toHaveAttribute('aria-busy', 'true');
    expect(screen.getByTestId('login-spinner')).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(limit - 1));
    expect(screen.queryByText('Não foi possível conectar ao servidor.')).not.toBeInTheDocument();
    expect(login).toHaveAttribute('aria-busy', 'true');
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(screen.getByText('Não foi possível conectar ao servidor.')).toBeInTheDocument();
    expect(login).toHaveAttribute('aria-busy', 'false');
    expect(screen.queryByTestId('login-spinner')).not.toBeInTheDocument();
    expect(stored()).toBeNull();
  });

  it('tells the hang and closes the face dialog when the face login does not answer in 15 s', async () => {
    invoke.mockImplementation(hanging);
    mount();
    await userEvent.click(screen.getByRole('button', { name: 'Login por Face ID' }));
    const recognised = await screen.findByRole('button', { name: 'rosto' });
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    await act(async () => fireEvent.click(recognised));
    expect(invoke).toHaveBeenCalledWith('face_authenticate', expect.anything());
    await act(() => vi.advanceTimersByTimeAsync(14_999));
    expect(toast.error).not.toHaveBeenCalled();
    expect(screen.getByRole('button', { name: 'rosto' })).toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(toast.error).toHaveBeenCalledWith('Não foi possível conectar ao servidor.');
    vi.useRealTimers();
    await waitFor(() => expect(screen.queryByRole('button', { name: 'rosto' })).not.toBeInTheDocument());
    expect(stored()).toBeNull();
  });
});

describe('face registration on the first password login', () => {
  beforeEach(() => {
    invoke.mockReset();
    toast.success.mockReset();
    toast.error.mockReset();
  });

  it('stores nothing until the face is saved, then stores the session with the saved record', async () => {
    const saved = { id: 30, descriptor: face.descriptor, photo: { url: '/uploads/ana.webp' } };
    invoke.mockImplementation(async (command: string) => (command === 'authenticate' ? withoutFace : { data: saved }));
    mount();
    await typeCredentials('bia');
    expect(await screen.findByText('Registrar foto do usuário')).toBeInTheDocument();
    expect(stored()).toBeNull();
    await userEvent.click(screen.getByRole('button', { name: 'rosto' }));
    expect(await screen.findByText('painel')).toBeInTheDocument();
    expect(invoke).toHaveBeenLastCalledWith('save', {
      input: { entity: 'user-medias', body: { user: 12, photo: face.imageBase64, descriptor: face.descriptor }, params: 'populate=photo' },
      token: 'jwt-bia',
    });
    expect(stored()).toEqual({ ...withoutFace, user: { ...withoutFace.user, user_media: saved } });
    expect(toast.success).toHaveBeenCalledWith('Informações do usuário cadastradas! Redirecionando para o sistema...');
  });

  it('keeps the dialog open and stores nothing when the save fails', async () => {
    invoke.mockImplementation(async (command: string) => {
      if (command === 'authenticate') return withoutFace;
      throw 'Failed to save data';
    });
    mount();
    await typeCredentials('bia');
    await userEvent.click(await screen.findByRole('button', { name: 'rosto' }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith('Aconteceu uma falha ao cadastrar as informações. Tente novamente.'));
    expect(screen.getByText('Registrar foto do usuário')).toBeInTheDocument();
    expect(stored()).toBeNull();
  });
});

describe('face login', () => {
  beforeEach(() => {
    invoke.mockReset();
    toast.error.mockReset();
  });

  it('signs in with the descriptor and the location as a number', async () => {
    invoke.mockResolvedValue(withFace);
    mount();
    await userEvent.click(screen.getByRole('button', { name: 'Login por Face ID' }));
    await userEvent.click(await screen.findByRole('button', { name: 'rosto' }));
    expect(await screen.findByText('painel')).toBeInTheDocument();
    expect(invoke).toHaveBeenCalledWith('face_authenticate', { input: { descriptor: face.descriptor, location: 7 } });
    expect(stored()).toEqual(withFace);
  });

  it.each([
    [
      'a refusal',
      answering(() => Promise.reject('Failed to fetch data from Strapi: 401')),
      'Credenciais inválidas ou usuário não autorizado!',
    ],
    ['a server that does not answer', () => Promise.reject('error sending request'), 'Não foi possível conectar ao servidor.'],
  ])('toasts %s and closes the dialog', async (_case, reply, message) => {
    invoke.mockImplementation(reply);
    mount();
    await userEvent.click(screen.getByRole('button', { name: 'Login por Face ID' }));
    await userEvent.click(await screen.findByRole('button', { name: 'rosto' }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith(message));
    await waitFor(() => expect(screen.queryByRole('button', { name: 'rosto' })).not.toBeInTheDocument());
    expect(stored()).toBeNull();
  });
});
