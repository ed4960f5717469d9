import { act, render } from '@testing-library/react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { describe, expect, it } from 'vitest';
import { useLocationsParam } from './agendaParams';

let setRooms: (ids: number[]) => void = () => undefined;
function Agenda() {
  const [, setIds] = useLocationsParam();
  setRooms = setIds;
  return null;
}

// The next screen's code loads until the test lets it.
function routerWithSlowScreen() {
  let arrive: () => void = () => undefined;
  const arrived = new Promise<void>((resolve) => (arrive = resolve));
  const router = createMemoryRouter(
    [
      { path: '/schedule', element: <Agenda /> },
      { path: '/schedule/new', lazy: async () => (await arrived, { Component: () => null }) },
    ],
    { initialEntries: ['/schedule'] },
  );
  return { router, arrive };
}

describe('the agenda address', () => {
  it('takes the rooms while the agenda is shown', async () => {
    const { router } = routerWithSlowScreen();
    render(<RouterProvider router={router} />);
    act(() => setRooms([5, 6]));
    expect(router.state.location.search).toBe('?locations=5%2C6');
  });

  it('leaves out a write made while the router is on its way to another screen', async () => {
    const { router, arrive } = routerWithSlowScreen();
    render(<RouterProvider router={router} />);
    await act(async () => void router.navigate('/schedule/new'));
    expect(router.state.navigation.state).toBe('loading');
    act(() => setRooms([5, 6, 8]));
    await act(async () => arrive());
    expect(router.state.location.pathname).toBe('/schedule/new');
    expect(router.state.location.search).toBe('');
  });
});
