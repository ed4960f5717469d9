import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router';
import * as Lucide from 'lucide-react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '@/lib/invoke';
import { AuthProvider } from '@/session/AuthProvider';
import { storeAuthUser } from '@/session/authStore';
import { saveKioskSettings } from '@/session/kioskSettings';
import { sessionFixture } from '@/test/fixtures';
import { ClockBar, NO_THERMOMETER_TEXT } from './ClockBar';
import { ModuleMenu, isModuleActive } from './ModuleMenu';
import { iconByName, iconComponentName, loadIconSet, type IconSet } from './moduleIcon';
import { initialsAvatarUrl } from './UserHeader';

vi.mock('@/lib/invoke', () => ({ invoke: vi.fn() }));
const invokeMock = vi.mocked(invoke);

describe('module icons', () => {
  let set: IconSet;
  beforeAll(async () => {
    set = await loadIconSet();
  });

  it.each([
    ['package-check', 'PackageCheck'],
    ['building-2', 'Building2'],
    ['LAYOUT-dashboard', 'LayoutDashboard'],
  ])('%s is %s', (name, component) => {
    expect(iconComponentName(name)).toBe(component);
    expect(iconByName(set, name)).toBeDefined();
  });

  // The names the icon set's main module exports for the same drawing.
  it.each([
    ['home', Lucide.House],
    ['home-icon', Lucide.House],
    ['lucide-home', Lucide.House],
    ['house-icon', Lucide.House],
    ['edit', Lucide.SquarePen],
    ['lucide-package-check', Lucide.PackageCheck],
  ])('%s draws the same icon as the package names it', (name, icon) => {
    // Compared by name and drawing: the page makes its components from the set's data.
    const Found = iconByName(set, name)!;
    expect(Found.displayName).toBe(icon.displayName);
    expect(icon.displayName).toBeTruthy();
    const Expected = icon;
    const drawn = render(<Found className="h-4" />).container.innerHTML;
    expect(drawn).toContain('<path');
    expect(drawn).toBe(render(<Expected className="h-4" />).container.innerHTML);
  });

  it('keeps one component per icon, so a menu drawn again keeps its icons', () => {
    expect(iconByName(set, 'home')).toBe(iconByName(set, 'house'));
  });

  it.each([[undefined], [''], ['no-such-icon'], ['create-lucide-icon'], ['icons'], ['icon'], ['lucide']])('%s draws no icon', (name) => {
    expect(iconByName(set, name)).toBeUndefined();
  });
});

describe('isModuleActive', () => {
  it.each([
    ['/stock', '/stock/kits', true],
    ['/stock', '/stock/edit/kit/3/step-1', true],
    ['/', '/', true],
    ['/', '/stock', false],
    ['/stock', '/', false],
    ['/inspection', '/inspection-light/step-1', false],
  ])('%s on %s', (url, path, active) => {
    expect(isModuleActive(url, path)).toBe(active);
  });
});

function renderMenu(path: string, modules = sessionFixture().user.location.module_role!.modules!) {
  storeAuthUser(sessionFixture({ modules }));
  const router = createMemoryRouter([{ path: '*', element: <ModuleMenu /> }], { initialEntries: [path] });
  render(
    <AuthProvider>
      <RouterProvider router={router} />
    </AuthProvider>,
  );
  return router;
}

describe('ModuleMenu', () => {
  it('draws the modules in order, marks the active one and goes to a module without submodules', async () => {
    const user = userEvent.setup();
    const router = renderMenu('/stock/kits');
    const cells = within(screen.getByRole('navigation')).getAllByRole('button');
    expect(cells.map((cell) => cell.textContent)).toEqual(['Dashboard', 'Inspeção', 'Estoque']);
    expect(cells[2]).toHaveClass('bg-blue-900');
    expect(cells[0]).not.toHaveClass('bg-blue-900');
    await user.click(cells[1]);
    expect(router.state.location.pathname).toBe('/inspection');
  });

  it('opens the submodules below a module and closes after a choice', async () => {
    const user = userEvent.setup();
    const router = renderMenu('/stock/items');
    await user.click(screen.getByRole('button', { name: 'Estoque' }));
    const kits = await screen.findByRole('link', { name: 'Kits' });
    expect(kits).toHaveAttribute('href', '/stock/kits');
    expect(screen.getByRole('link', { name: 'Itens' })).toHaveClass('bg-blue-200');
    await user.click(kits);
    expect(router.state.location.pathname).toBe('/stock/kits');
    expect(screen.queryByRole('link', { name: 'Kits' })).toBeNull();
  });

  it('draws the named icons once the icon set has arrived, and none for an unknown name', async () => {
    renderMenu('/', [
      { name: 'Caixas', url: '/boxes', icon: 'box' },
      { name: 'Nada', url: '/none', icon: 'no-such-icon' },
    ]);
    const [boxes, none] = within(screen.getByRole('navigation')).getAllByRole('button');
    await waitFor(() => expect(boxes.querySelector('svg.lucide-box')).not.toBeNull());
    expect(none.querySelector('svg')).toBeNull();
  });

  it('lays eight modules side by side in one row, not in rows of five', () => {
    const modules = Array.from({ length: 8 }, (_, i) => ({ name: `M${i + 1}`, url: `/m${i + 1}`, icon: 'box' }));
    renderMenu('/', modules);
    const nav = screen.getByRole('navigation');
    expect(nav).toHaveClass('grid-flow-col');
    expect(nav).not.toHaveClass('grid-cols-5');
    expect(within(nav).getAllByRole('button')).toHaveLength(8);
  });
});

describe('ClockBar', () => {
  beforeEach(() => {
    vi.useFakeTimers({ now: new Date(2026, 11, 15, 9, 30, 5) });
    invokeMock.mockReset();
  });
  afterEach(() => vi.useRealTimers());

  it('shows the reading, keeps it when a later read fails, and reads every 60 s with the configured folder', async () => {
    saveKioskSettings({ thermometer_dir_path: '/var/lib/thermo' });
    invokeMock.mockResolvedValueOnce({ datetime: 'x', temperature: 23.5, humidity: 41 }).mockRejectedValue('Failed');
    render(<ClockBar />);
    await act(async () => {});
    expect(screen.getByText('23.5 ºC')).toBeInTheDocument();
    expect(screen.getByText('41%')).toBeInTheDocument();
    expect(screen.getByText('09:30:05')).toBeInTheDocument();
    expect(screen.getByText('15/12/2026')).toBeInTheDocument();
    expect(invokeMock).toHaveBeenCalledWith('get_thermometer_data', { filePath: '/var/lib/thermo' });
    await act(async () => void vi.advanceTimersByTime(60_000));
    expect(invokeMock).toHaveBeenCalledTimes(2);
    expect(screen.getByText('23.5 ºC')).toBeInTheDocument();
    expect(screen.getByText('09:31:05')).toBeInTheDocument();
  });

  it('says so when there was never a reading', async () => {
    invokeMock.mockRejectedValue('No files found.');
    render(<ClockBar />);
    await act(async () => {});
    expect(screen.getByText(NO_THERMOMETER_TEXT)).toBeInTheDocument();
  });
});

describe('initialsAvatarUrl', () => {
  it('encodes the name as a query value', () => {
    expect(initialsAvatarUrl('Ana & Zé')).toMatch(
      /\/api\/\?name=Ana%20%26%20Z%C3%A9&color=FFFFFF&background=7268AE&rounded=true&format=svg$/,
    );
  });
});
