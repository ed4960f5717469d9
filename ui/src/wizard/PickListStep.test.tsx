import { useState } from 'react';
import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider, type RouteObject } from 'react-router';
import { PrimeReactProvider } from 'primereact/api';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { registerWidgetTexts, WIDGET_LOCALE } from '@/components/registerWidgetTexts';
import { PickListStep, canContinue, withoutIds, type PickRecord } from './PickListStep';

describe('pick-list rules', () => {
  it.each([
    [0, 0, false, false],
    [1, 3, false, true],
    [1, 1, true, false],
    [2, 0, true, true],
    [0, 0, true, false],
  ])('%i selected, %i left, all required %s -> %s', (selected, left, requiredAll, expected) => {
    expect(canContinue(selected, left, requiredAll)).toBe(expected);
  });

  it('removes records whose id matches as number or as text', () => {
    const data = [{ id: 1 }, { id: '2' }, { id: 3 }];
    expect(withoutIds(data, [{ id: '1' }, { id: 2 }])).toEqual([{ id: 3 }]);
  });
});

const kits: PickRecord[] = [
  { id: 1, name: 'Kit Laparoscopia' },
  { id: 2, name: 'Kit Ortopedia' },
];

function renderRoutes(routes: RouteObject[], entry: string) {
  const router = createMemoryRouter(routes, { initialEntries: [entry] });
  render(
    <PrimeReactProvider value={{ locale: WIDGET_LOCALE }}>
      <RouterProvider router={router} />
    </PrimeReactProvider>,
  );
  return router;
}

function renderStep(props: Partial<Parameters<typeof PickListStep>[0]>) {
  return renderRoutes(
    [{ path: '/schedule/new/:step', element: <PickListStep data={kits} nextstep={3} {...props} /> }],
    '/schedule/new/step-2',
  );
}

beforeAll(() => registerWidgetTexts());

describe('PickListStep', () => {
  it('starts with the chosen records on the right and hands them on before going to the next step', async () => {
    const onSubmit = vi.fn();
    const router = renderStep({ targetInitData: [{ id: '2', name: 'Kit Ortopedia' }], onSubmit, canGoBack: true });
    expect(screen.getByText('Kits disponíveis: 1')).toBeInTheDocument();
    expect(screen.getByText('Kits selecionados: 1')).toBeInTheDocument();
    await userEvent.setup().click(screen.getByRole('button', { name: 'Continuar' }));
    expect(onSubmit).toHaveBeenCalledWith([{ id: '2', name: 'Kit Ortopedia' }]);
    expect(router.state.location.pathname).toBe('/schedule/new/step-3');
  });

  it('moves between the steps of a wizard whose own route draws the steps', async () => {
    const router = renderRoutes(
      [{ path: '/schedule/edit/:id', element: <PickListStep data={kits} nextstep={3} canGoBack />, children: [{ path: 'step-2' }] }],
      '/schedule/edit/7/step-2',
    );
    const user = userEvent.setup();
    await user.click(screen.getByText('Kit Laparoscopia'));
    await user.click(screen.getByRole('button', { name: 'Mover para o Destino' }));
    await user.click(screen.getByRole('button', { name: 'Continuar' }));
    expect(router.state.location.pathname).toBe('/schedule/edit/7/step-3');
    await act(() => router.navigate('/schedule/edit/7/step-2'));
    await user.click(screen.getByRole('button', { name: 'Voltar' }));
    expect(router.state.location.pathname).toBe('/schedule/edit/7/step-1/');
  });

  it('goes back two steps with the back marker', async () => {
    const router = renderStep({ canGoBack: true });
    await userEvent.setup().click(screen.getByRole('button', { name: 'Voltar' }));
    expect(router.state.location.pathname).toBe('/schedule/new/step-1/');
    expect(router.state.location.search).toBe('?back');
  });

  it('keeps "Continuar" disabled until every record is moved when all are required', async () => {
    const user = userEvent.setup();
    renderStep({ requiredAll: true });
    const next = screen.getByRole('button', { name: 'Continuar' });
    expect(next).toBeDisabled();
    await user.click(screen.getByText('Kit Laparoscopia'));
    await user.click(screen.getByRole('button', { name: 'Mover para o Destino' }));
    expect(screen.getByText('Kits selecionados: 1')).toBeInTheDocument();
    expect(next).toBeDisabled();
    await user.click(screen.getByRole('button', { name: 'Mover Todos para o Destino' }));
    expect(next).toBeEnabled();
    expect(screen.queryByRole('button', { name: 'Voltar' })).toBeNull();
  });

  // The chosen records are handed again whenever the draft is read again (a late write of the
  // previous step answers after this one drew): the same records must not undo a move made meanwhile.
  it.each([
    ['the same records again', 'Kit Laparoscopia', []],
    ['no records', 'Kit Laparoscopia', undefined],
    ['other records', 'Kit Ortopedia', [{ id: 2, name: 'Kit Ortopedia' }]],
  ])('handed %s after a move, the chosen list holds %s', async (_case, chosenName, again?: PickRecord[]) => {
    function Draft() {
      const [chosen, setChosen] = useState<PickRecord[] | undefined>([]);
      return (
        <>
          <button type="button" onClick={() => setChosen(again && [...again])}>
            ler de novo
          </button>
          <PickListStep data={kits} nextstep={3} targetInitData={chosen} />
        </>
      );
    }
    renderRoutes([{ path: '/schedule/new/:step', element: <Draft /> }], '/schedule/new/step-2');
    const user = userEvent.setup();
    await user.click(screen.getByText('Kit Laparoscopia'));
    await user.click(screen.getByRole('button', { name: 'Mover para o Destino' }));
    expect(screen.getByText('Kits selecionados: 1')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'ler de novo' }));
    expect(screen.getByText('Kits selecionados: 1')).toBeInTheDocument();
    expect(screen.getByText('Kits disponíveis: 1')).toBeInTheDocument();
    expect(document.querySelector('.p-picklist-target-wrapper')?.textContent).toContain(chosenName);
  });
});
