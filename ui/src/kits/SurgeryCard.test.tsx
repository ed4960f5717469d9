import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { describe, expect, it } from 'vitest';
import { SurgeryCard } from './SurgeryCard';
import type { SurgeryCardRecord } from './surgeryCardRecord';

const inMinutes = (minutes: number) => new Date(Date.now() + minutes * 60_000 + 20_000).toISOString();

const surgery = (fields: Partial<SurgeryCardRecord> = {}): SurgeryCardRecord => ({
  id: 4,
  name: 'Artroscopia',
  surgeryType: { name: 'Eletiva', color: '#0ea5e9' },
  startDate: inMinutes(120),
  endDate: inMinutes(240),
  location: { id: 5, name: 'Sala 1', department: { name: 'Centro Norte' } },
  mainDoctor: 'Dr. Lima',
  medicalSpecialty: { label: 'Ortopedia' },
  kitsCount: 2,
  ...fields,
});

function Where() {
  return <span data-testid="where">{useLocation().pathname}</span>;
}

function mount(element: JSX.Element) {
  return render(
    <MemoryRouter initialEntries={['/list']}>
      <Routes>
        <Route
          path="*"
          element={
            <>
              {element}
              <Where />
            </>
          }
        />
      </Routes>
    </MemoryRouter>,
  );
}

describe('SurgeryCard', () => {
  it('shows the surgery and how long until it starts, and leads to its address', async () => {
    mount(<SurgeryCard surgery={surgery()} url="/output/4" />);
    const card = screen.getByTestId('surgery-card');
    for (const text of ['Artroscopia', 'Eletiva', 'Centro Norte', 'Sala 1', 'Ortopedia', 'Dr. Lima']) expect(card).toHaveTextContent(text);
    expect(card).toHaveTextContent('Qtd. de Kits: 2');
    expect(screen.getByTestId('surgery-timing')).toHaveTextContent('Início em 2h');
    await userEvent.click(screen.getByText('Artroscopia'));
    expect(screen.getByTestId('where')).toHaveTextContent('/output/4');
  });

  it('opens its options and the cancel dialog without following the card', async () => {
    mount(<SurgeryCard surgery={surgery()} url="/output/4" />);
    await userEvent.click(screen.getByRole('button', { name: 'Opções' }));
    expect(screen.getByTestId('where')).toHaveTextContent('/list');
    expect(screen.getByRole('menuitem', { name: 'Reagendar' })).toHaveAttribute('href', '/schedule/edit/4');
    await userEvent.click(screen.getByRole('menuitem', { name: 'Cancelar' }));
    expect(screen.getByText('Você tem certeza que deseja cancelar essa cirurgia?')).toBeInTheDocument();
    expect(screen.getByTestId('where')).toHaveTextContent('/list');
    // menu and dialog animations take their time on a busy machine
  }, 20_000);

  it('a started surgery tells when it started and offers no options', () => {
    const startedAt = new Date(2026, 2, 10, 9, 5).toISOString();
    mount(<SurgeryCard surgery={surgery({ startedAt })} url="/x" />);
    expect(screen.getByTestId('surgery-timing')).toHaveTextContent('Cirurgia iniciada em 10/03/2026 às 09:05');
    expect(screen.queryByRole('button', { name: 'Opções' })).toBeNull();
  });

  it('a cancelled surgery shows the tag instead of its timing', () => {
    mount(<SurgeryCard surgery={surgery({ isCancelled: true })} url="/x" />);
    expect(screen.getByText('Cirurgia Cancelada')).toBeInTheDocument();
    expect(screen.queryByTestId('surgery-timing')).toBeNull();
  });

  it.each([[{ notClickable: true, url: '/x' }], [{ url: undefined }]])('is no link with %o', (props) => {
    mount(<SurgeryCard surgery={surgery()} {...props} />);
    expect(screen.queryByRole('link')).toBeNull();
  });
});
