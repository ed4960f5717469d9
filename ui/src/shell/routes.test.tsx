import { render, screen, waitFor } from '@testing-library/react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '@/lib/invoke';
import { AuthProvider } from '@/session/AuthProvider';
import { saveKioskSettings } from '@/session/kioskSettings';
import { storeAuthUser } from '@/session/authStore';
import { sessionFixture } from '@/test/fixtures';
import { PRELOAD_TIMEOUT_MS, preloadRoutes } from '@/test/preloadRoutes';
import { buildRoutes } from './routes';
import { stepRoutes } from '@/routing/handles';

vi.mock('@/lib/invoke', () => ({ invoke: vi.fn() }));
vi.mock('@/notifications', () => ({ NotificationPoller: () => null, NotificationsPopover: () => null }));
vi.mock('@/login', () => ({ LoginScreen: () => <p>tela de login</p> }));
vi.mock('@/settings', () => ({
  CreateKioskSettings: () => <p>criar configuração</p>,
  EditKioskSettings: () => <p>editar configuração</p>,
}));

// Every screen these tests open.
const opened = [
  '/',
  '/stock/kits',
  '/kit-history/step-1',
  '/stock/edit/kit/3/step-1/step-1',
  '/schedule/42',
  '/schedule/new/step-1',
  '/schedule/success',
  '/stock/inspection/step-2',
  '/inspection',
  '/register/kit/step-2',
  '/register-kit/step-2',
];
beforeAll(() => preloadRoutes(buildRoutes(), opened), PRELOAD_TIMEOUT_MS);

beforeEach(() => {
  vi.mocked(invoke).mockReset();
  vi.mocked(invoke).mockImplementation(async (command) => {
    if (command === 'plugin:app|version') return '2.1.1';
    throw 'no reading';
  });
});

function open(path: string) {
  const router = createMemoryRouter(buildRoutes(), { initialEntries: [path] });
  render(
    <AuthProvider>
      <RouterProvider router={router} />
    </AuthProvider>,
  );
  return router;
}

function signedIn() {
  saveKioskSettings({ kelto_type: 'LITE', location: '3' });
  storeAuthUser(sessionFixture());
}

describe('stepRoutes', () => {
  it('numbers the steps from 1 and gives each the whole list', () => {
    const routes = stepRoutes(['Ler QR Code', 'Resumo']);
    expect(routes.map((route) => route.path)).toEqual(['step-1', 'step-2']);
    expect(routes[1].handle).toEqual({ steps: { titles: ['Ler QR Code', 'Resumo'], selected: { id: 2, title: 'Resumo' } } });
  });
});

describe('route guard', () => {
  it.each([['/'], ['/login'], ['/stock/kits'], ['/inspection/step-1']])('sends %s to /create-config without settings', async (path) => {
    storeAuthUser(sessionFixture());
    const router = open(path);
    await screen.findByText('criar configuração');
    expect(router.state.location.pathname).toBe('/create-config');
    expect(router.state.historyAction).toBe('REPLACE');
  });

  it.each([
    ['/create-config', 'criar configuração'],
    ['/edit-config', 'editar configuração'],
  ])('%s opens without settings and without a session', async (path, text) => {
    open(path);
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(await screen.findByText('2.1.1')).toBeInTheDocument();
  });

  it.each([['/'], ['/stock/kits'], ['/schedule/42']])('sends %s to the login screen without a session', async (path) => {
    saveKioskSettings({ kelto_type: 'LITE', location: '3' });
    const router = open(path);
    await screen.findByText('tela de login');
    expect(router.state.location.pathname).toBe('/login');
  });

  it.each([
    ['the session', () => localStorage.removeItem('authUser'), '/login'],
    ['the settings', () => localStorage.removeItem('config'), '/create-config'],
  ])('checks again on a later navigation once %s is gone from storage', async (_case, remove, target) => {
    signedIn();
    const router = open('/');
    expect(await screen.findByRole('heading', { name: 'Dashboard' })).toBeInTheDocument();
    remove();
    await router.navigate('/stock/kits');
    await waitFor(() => expect(router.state.location.pathname).toBe(target));
    expect(router.state.historyAction).toBe('REPLACE');
  });

  it('shows the main layout at /login when the table was built with a session', async () => {
    signedIn();
    open('/login');
    expect(await screen.findByRole('heading', { name: 'Dashboard' })).toBeInTheDocument();
    expect(screen.queryByText('tela de login')).toBeNull();
  });
});

describe('headings and steps', () => {
  it.each([
    ['/', 'Dashboard', 'Bem vindo ao painel de controle'],
    ['/kit-history/step-1', 'Histórico do Kit', 'Bem vindo ao painel de controle'],
    ['/stock/edit/kit/3/step-1/step-1', 'Editar Kit #3', 'Preencha os campos abaixo para editar um kit individual.'],
    [
      '/schedule/42',
      'Consulte a Agenda #42',
      'Selecione uma Cirurgia Agendada para ver detalhes. Clique no botão editar para alterar as informações.',
    ],
    ['/schedule/new/step-1', 'Cadastro de Reserva', 'Preencha os campos abaixo para cadastrar uma nova reserva.'],
    ['/schedule/success', 'Cirurgia Reservada', 'A reserva foi registrada em nosso sistema.'],
    ['/stock/inspection/step-2', 'Inspeção', 'Escaneie o QR Code do kit para iniciar a inspeção.'],
  ])('%s reads %s', async (path, title, description) => {
    signedIn();
    open(path);
    expect(await screen.findByRole('heading', { name: title })).toBeInTheDocument();
    // A step may repeat the line (the scan step does), so the heading's own line is one of them.
    expect(screen.getAllByText(description).length).toBeGreaterThan(0);
  });

  it.each([
    ['/inspection', '/inspection/step-1'],
    ['/register/kit', '/register/kit/step-1'],
    ['/stock/edit/kit/5/step-3', '/stock/edit/kit/5/step-3/step-1'],
  ])('%s goes to %s', async (path, target) => {
    signedIn();
    const router = open(path);
    await waitFor(() => expect(router.state.location.pathname).toBe(target));
    expect(router.state.historyAction).toBe('REPLACE');
  });

  it.each([['/register-kit/step-2'], ['/register/kit/step-2']])('%s shows the six registration steps', async (path) => {
    signedIn();
    open(path);
    const bar = await screen.findByRole('list', { name: 'Steps' });
    expect(bar.querySelectorAll('li')).toHaveLength(6);
    expect(bar.querySelector('[aria-current="step"]')).toHaveTextContent('Passo 2Cadastro de Kit');
    expect(screen.getByRole('heading', { name: 'Cadastrar Kit' })).toBeInTheDocument();
  });

  it('draws the steps before the current one green, the current orange and the later ones in slate-200', async () => {
    signedIn();
    open('/register/kit/step-2');
    const items = (await screen.findByRole('list', { name: 'Steps' })).querySelectorAll('li');
    const bar = (item: Element) => item.querySelector('span')!.className;
    expect(bar(items[0])).toContain('bg-green-400');
    expect(bar(items[1])).toContain('bg-orange-400');
    for (const later of Array.from(items).slice(2)) {
      expect(later.className).toContain('text-slate-200');
      expect(bar(later)).toContain('bg-slate-200');
    }
  });

  it('answers an unknown path with the router error view', async () => {
    signedIn();
    open('/nada-aqui');
    expect(await screen.findByText('Unexpected Application Error!')).toBeInTheDocument();
    expect(screen.getByText(/404/)).toBeInTheDocument();
  });
});
