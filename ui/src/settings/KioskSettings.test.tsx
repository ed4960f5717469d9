import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter, Route, Routes } from 'react-router';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { stubResizeObserver } from '@/test/stubResizeObserver';

const invoke = vi.fn();
vi.mock('@/lib/invoke', () => ({ invoke: (...args: unknown[]) => invoke(...args) }));
const logout = vi.fn();
vi.mock('@/session/AuthProvider', () => ({ useAuth: () => ({ authUser: undefined, setAuthUser: vi.fn(), logout }) }));
// A class, as the real one: the page's camera holds its instance.
vi.mock('react-webcam', async () => {
  const { Component } = await import('react');
  return {
    default: class FakeWebcam extends Component<{ videoConstraints: { deviceId: string } }> {
      render() {
        return <video data-device={this.props.videoConstraints.deviceId} />;
      }
    },
  };
});

const { KioskSettings } = await import('./KioskSettings');

const departments = [
  {
    id: 1,
    name: 'Centro Cirúrgico A',
    locations: [
      { id: 10, name: 'Sala 1', module_role: { has_balance: false } },
      { id: 3, name: 'Estoque', module_role: { has_balance: true } },
    ],
  },
];

function backend({ failLocation = false } = {}) {
  invoke.mockImplementation(async (_command: string, { input }: { input: { entity: string } }) => {
    if (input.entity === 'departments') return { data: departments };
    if (input.entity === 'locations') {
      if (failLocation) throw 'Failed to fetch data from Strapi: 500';
      return { data: { id: 10, department: { id: 1 } } };
    }
    throw new Error(input.entity);
  });
}

function cameras(ids: string[]) {
  Object.defineProperty(navigator, 'mediaDevices', {
    configurable: true,
    value: {
      enumerateDevices: async () => ids.map((deviceId) => ({ deviceId, kind: 'videoinput', label: deviceId })),
      getUserMedia: async () => ({ getTracks: () => [] }),
    },
  });
  Object.defineProperty(navigator, 'permissions', {
    configurable: true,
    value: { query: async () => ({ state: 'granted', addEventListener() {}, removeEventListener() {} }) },
  });
}

function mount(props: Parameters<typeof KioskSettings>[0] = {}) {
  render(
    <MemoryRouter initialEntries={['/login', '/edit-config']} initialIndex={1}>
      <Routes>
        <Route path="/edit-config" element={<KioskSettings {...props} />} />
        <Route path="/login" element={<p>tela anterior</p>} />
      </Routes>
    </MemoryRouter>,
  );
}

const stored = () => JSON.parse(localStorage.getItem('config') ?? 'null');
const field = (placeholder: string) => screen.getByPlaceholderText(placeholder);
const save = () => screen.getByRole('button', { name: 'Salvar' });

// What a create-mode save stores (no touchscreen, no sensor check on LITE).
const savedLite = {
  kelto_type: 'LITE',
  balance_camera: '',
  login_camera: 'cam-a',
  location: '10',
  qrcode_check: '',
  server_address: 'http://backend',
  inactivity_minutes: 10,
  notification_seconds: 5,
  thermometer_dir_path: '/data/termo',
  department: '1',
};

beforeAll(() => {
  stubResizeObserver();
  // eslint-disable-next-line @typescript-eslint/unbound-method -- only tested for presence
  Element.prototype.scrollIntoView ??= () => {};
});

describe('kiosk settings screen', () => {
  beforeEach(() => {
    invoke.mockReset();
    logout.mockReset();
    backend();
    cameras(['cam-a', 'cam-b']);
  });

  it('keeps "Salvar" disabled in create mode until a profile is chosen', async () => {
    mount();
    expect(await screen.findByRole('combobox')).toHaveTextContent('Selecione o perfil deste kelto');
    expect(save()).toBeDisabled();
    expect(field('Informe o endereço do servidor')).toHaveAttribute('readonly');
  });

  it('shows the minimum messages under the number fields and stores nothing', async () => {
    mount({ values: { ...savedLite }, edit: true });
    await userEvent.clear(field('Informe a inatividade em minutos para logout'));
    await userEvent.clear(field('Informe o intervalo de notificação em segundos'));
    await userEvent.type(field('Informe o intervalo de notificação em segundos'), '1');
    await userEvent.click(save());
    expect(await screen.findByText('O valor mínimo é 5 minutos')).toBeInTheDocument();
    expect(screen.getByText('O valor mínimo é 2 segundos')).toBeInTheDocument();
    expect(invoke).not.toHaveBeenCalledWith('get', expect.objectContaining({ input: expect.objectContaining({ entity: 'locations' }) }));
    expect(logout).not.toHaveBeenCalled();
  });

  it('answers a value that is not a whole number with that, not with the minimum', async () => {
    mount({ values: { ...savedLite }, edit: true });
    await userEvent.clear(field('Informe o intervalo de notificação em segundos'));
    await userEvent.type(field('Informe o intervalo de notificação em segundos'), '5/');
    await userEvent.click(save());
    expect(await screen.findByText('Informe um número inteiro')).toBeInTheDocument();
    expect(screen.queryByText('O valor mínimo é 2 segundos')).not.toBeInTheDocument();
    expect(logout).not.toHaveBeenCalled();
  });

  it('goes back without saving when nothing changed', async () => {
    localStorage.setItem('config', JSON.stringify(savedLite));
    mount({ values: { ...savedLite }, edit: true });
    await waitFor(() => expect(screen.getByRole('combobox')).toHaveTextContent('Sala 1'));
    await userEvent.click(save());
    expect(await screen.findByText('tela anterior')).toBeInTheDocument();
    expect(stored()).toEqual(savedLite);
    expect(logout).not.toHaveBeenCalled();
  });

  it('saves with the department read from the backend, numbers as numbers, then logs out', async () => {
    mount({ values: { ...savedLite, department: '99', login_camera: 'cam-b' }, edit: true });
    await userEvent.clear(field('Informe a inatividade em minutos para logout'));
    await userEvent.type(field('Informe a inatividade em minutos para logout'), '5');
    await userEvent.click(save());
    await waitFor(() => expect(logout).toHaveBeenCalled());
    expect(invoke).toHaveBeenCalledWith('get', { input: { entity: 'locations', id: '10', params: 'populate=department' } });
    // The stored camera is not restored: the list order decides.
    // The edit form draws the touchscreen field, so an edit stores it as empty text.
    expect(stored()).toEqual({ ...savedLite, touchscreen: '', inactivity_minutes: 5, department: '1', login_camera: 'cam-a' });
  });

  it('stores nothing and stays when the location cannot be read', async () => {
    backend({ failLocation: true });
    mount({ values: { ...savedLite, login_camera: 'cam-b' }, edit: true });
    await userEvent.click(save());
    await waitFor(() =>
      expect(invoke).toHaveBeenCalledWith('get', { input: { entity: 'locations', id: '10', params: 'populate=department' } }),
    );
    expect(stored()).toBeNull();
    expect(logout).not.toHaveBeenCalled();
    expect(save()).toBeInTheDocument();
  });

  it('offers a second camera and the sensor check for FULL, and keeps an unoffered profile as the value', async () => {
    mount({ values: { ...savedLite }, edit: true });
    await waitFor(() => expect(screen.getByRole('combobox')).toHaveTextContent('Sala 1'));
    expect(screen.queryByText('Câmera sensor')).not.toBeInTheDocument();
    await userEvent.click(screen.getByText('KELTO FULL'));
    expect(await screen.findByText('Câmera sensor')).toBeInTheDocument();
    expect(field('Checagem do sensor')).toBeDisabled();
    await waitFor(() =>
      expect(invoke).toHaveBeenCalledWith('get', {
        input: { entity: 'departments', params: expect.stringContaining('%5Bhas_balance%5D%5B%24eq%5D=true') },
      }),
    );
    // Sala 1 has no scale: the drop-down shows the placeholder, the value stays and can be saved.
    await waitFor(() => expect(screen.getByRole('combobox')).toHaveTextContent('Selecione o perfil deste kelto'));
    expect(save()).toBeEnabled();
    await userEvent.click(save());
    await waitFor(() => expect(logout).toHaveBeenCalled());
    expect(stored()).toMatchObject({
      kelto_type: 'FULL',
      location: '10',
      login_camera: 'cam-a',
      balance_camera: 'cam-b',
      balance_check: '',
    });
  });

  it('swaps the cameras between the two fields', async () => {
    mount({ values: { ...savedLite, kelto_type: 'FULL', balance_check: '' }, edit: true });
    await waitFor(() =>
      expect(screen.getByTestId('preview-balance_camera').querySelector('video')).toHaveAttribute('data-device', 'cam-b'),
    );
    await userEvent.click(screen.getByRole('button', { name: 'Trocar Câmera' }));
    await waitFor(() => expect(screen.getByTestId('preview-login_camera').querySelector('video')).toHaveAttribute('data-device', 'cam-b'));
    await userEvent.click(save());
    await waitFor(() => expect(logout).toHaveBeenCalled());
    expect(stored()).toMatchObject({ login_camera: 'cam-b', balance_camera: 'cam-a' });
  });

  it('stores no sensor check on LITE after FULL was picked first', async () => {
    mount({ values: { ...savedLite }, edit: true });
    await waitFor(() => expect(screen.getByRole('combobox')).toHaveTextContent('Sala 1'));
    await userEvent.click(screen.getByText('KELTO FULL'));
    expect(await screen.findByPlaceholderText('Checagem do sensor')).toBeInTheDocument();
    await userEvent.click(screen.getByText('KELTO LITE'));
    await waitFor(() => expect(screen.queryByPlaceholderText('Checagem do sensor')).not.toBeInTheDocument());
    await userEvent.clear(field('Informe a inatividade em minutos para logout'));
    await userEvent.type(field('Informe a inatividade em minutos para logout'), '6');
    await userEvent.click(save());
    await waitFor(() => expect(logout).toHaveBeenCalled());
    expect(stored()).toMatchObject({ kelto_type: 'LITE', inactivity_minutes: 6 });
    expect(stored()).not.toHaveProperty('balance_check');
  });

  it('lists the cameras with their ids when a granted permission first lists them without', async () => {
    // As the window's engine does after a reload: one camera without an id until a capture was opened.
    let opened = false;
    Object.defineProperty(navigator, 'mediaDevices', {
      configurable: true,
      value: {
        enumerateDevices: async () =>
          opened
            ? ['cam-a', 'cam-b'].map((deviceId) => ({ deviceId, kind: 'videoinput', label: deviceId }))
            : [{ deviceId: '', kind: 'videoinput', label: '' }],
        getUserMedia: async () => {
          opened = true;
          return { getTracks: () => [] };
        },
      },
    });
    mount({ values: { ...savedLite, kelto_type: 'FULL', balance_check: '' }, edit: true });
    await waitFor(() => expect(screen.getByTestId('preview-login_camera').querySelector('video')).toHaveAttribute('data-device', 'cam-a'));
    expect(screen.getByTestId('preview-balance_camera').querySelector('video')).toHaveAttribute('data-device', 'cam-b');
    expect(screen.queryByText('Sem câmera')).not.toBeInTheDocument();
  });

  it('shows "Sem câmera" and saves empty camera fields without cameras', async () => {
    cameras([]);
    mount({ values: { ...savedLite, thermometer_dir_path: '/outro' }, edit: true });
    expect(await screen.findByText('Sem câmera')).toBeInTheDocument();
    await userEvent.click(save());
    await waitFor(() => expect(logout).toHaveBeenCalled());
    expect(stored()).toMatchObject({ login_camera: '', balance_camera: '' });
  });
});
