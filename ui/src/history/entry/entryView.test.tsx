import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { STRAPI_URL } from '@/lib/env';
import { groupLogsByDate } from '../groupKitLogs';
import type { KitLogEntry } from '../kitLogRecords';
import { KitLogEntryView } from './KitLogEntryView';
import { KitLogTimelineItem } from './KitLogTimelineItem';

process.env.TZ = 'America/Sao_Paulo';

const statusType = { id: 4, code: 'status', name: 'Status', description: 'Status do kit alterado', color: '#9333ea' };

function log(overrides: Partial<KitLogEntry> = {}): KitLogEntry {
  return { id: 1, createdAt: '2026-03-05T13:10:00.000Z', kitLogType: statusType, user: { name: 'Ana Estoque' }, ...overrides };
}

function boxRows(title: string) {
  const box = screen.getByRole('group', { name: title });
  return within(box)
    .queryAllByRole('term')
    .map((term) => `${term.textContent}${term.nextElementSibling?.textContent ?? ''}`);
}

describe('KitLogEntryView', () => {
  it('shows a change as "De" and "Para" boxes with labelled rows', () => {
    render(
      <KitLogEntryView
        log={log({ oldData: { status: { id: 1, label: 'Disponível' } }, newData: { status: { id: 4, label: 'Esterilização' } } })}
        user="Ana Estoque"
      />,
    );
    expect(screen.getByText('Status do kit alterado')).toBeInTheDocument();
    expect(boxRows('De')).toEqual(['Status: Disponível']);
    expect(boxRows('Para')).toEqual(['Status: Esterilização']);
    expect(screen.getByText('Ana Estoque').tagName).toBe('I');
  });

  it.each([
    ['only new data: one "Detalhes" box', { newData: { name: 'Kit A' } }, ['Detalhes'], 'Status do kit alterado'],
    ['no data at all: the description alone', { oldData: null, newData: null }, [], 'Status do kit alterado'],
    [
      'a placeholder filled from the new data, no boxes',
      { kitLogType: { ...statusType, description: 'Kit {name} criado' }, newData: { name: 'Kit A' } },
      [],
      'Kit Kit A criado',
    ],
    [
      'a placeholder without its field stays as written',
      { kitLogType: { ...statusType, description: 'Kit {name} criado' }, newData: { barcode: '1' } },
      [],
      'Kit {name} criado',
    ],
  ])('%s', (_name, overrides, boxes, paragraph) => {
    const { container } = render(<KitLogEntryView log={log(overrides)} user="Ana" />);
    expect([...container.querySelectorAll('legend')].map((legend) => legend.textContent)).toEqual(boxes);
    expect(screen.getByText(paragraph)).toBeInTheDocument();
  });

  it('shows backend photos as images and everything else as text', () => {
    const { container } = render(
      <KitLogEntryView
        log={log({
          oldData: { photo: '/uploads/looks_like.png', name: 'https://elsewhere.test/a.png' },
          newData: { photo: { url: '/uploads/kit_2.png', formats: {} } },
        })}
        user="Ana"
      />,
    );
    expect(boxRows('De')).toEqual(['Nome: https://elsewhere.test/a.png', 'Foto: /uploads/looks_like.png']);
    expect(boxRows('Para')).toEqual([]);
    const images = [...container.querySelectorAll('img')].map((img) => img.getAttribute('src'));
    expect(images).toEqual([`${STRAPI_URL}/uploads/kit_2.png`]);
    expect(screen.getByAltText('Foto')).toBeInTheDocument();
    expect(screen.getByText('Imagens')).toBeInTheDocument();
  });

  it('draws logged markup as text', () => {
    const { container } = render(
      <KitLogEntryView
        log={log({
          kitLogType: { ...statusType, description: '<b>{name}</b>' },
          newData: { name: '<img src="x" onerror="window.__hit=1">' },
        })}
        user={'<i>x</i>'}
      />,
    );
    expect(container.querySelector('img, b')).toBeNull();
    expect(screen.getByText('<b><img src="x" onerror="window.__hit=1"></b>')).toBeInTheDocument();
    expect(screen.getByText('<i>x</i>')).toBeInTheDocument();
  });

  it.each([
    ['no user', { user: null }],
    ['no type', { kitLogType: null }],
    ['a null description', { kitLogType: { ...statusType, description: null } }],
    ['logged data that is no object', { newData: 'text', oldData: [1, 2] }],
    ['a doctor that is no text', { newData: { doctor: { first: 'Ana' }, mainDoctor: 7 } }],
  ])('draws an entry with %s', (_name, overrides) => {
    const entry = log(overrides);
    render(<KitLogEntryView log={entry} user={entry.user?.name} />);
    expect(screen.getByText(/Ação realizada pelo usuário/)).toBeInTheDocument();
  });

  it('names an unknown author', () => {
    render(<KitLogEntryView log={log({ user: null })} user={undefined} />);
    expect(screen.getByText('não identificado')).toBeInTheDocument();
  });
});

describe('KitLogTimelineItem', () => {
  const entries = [
    log({ id: 1, createdAt: '2026-03-05T13:10:00.000Z', newData: { name: 'Primeiro' } }),
    log({ id: 2, createdAt: '2026-03-05T14:20:00.000Z', kitLogType: { ...statusType, name: 'Localidade' }, newData: { name: 'Segundo' } }),
    log({ id: 3, createdAt: '2026-03-05T15:30:00.000Z', newData: { name: 'Terceiro' } }),
  ];

  it('opens an entry onto its body from its time and type header', async () => {
    render(<KitLogTimelineItem log={entries[1]} />);
    const header = screen.getByRole('button', { name: /11:20\s*Localidade/ });
    expect(header).toHaveAttribute('aria-expanded', 'false');
    expect(screen.queryByText('Segundo')).toBeNull();
    await userEvent.click(header);
    expect(screen.getByText('Segundo')).toBeInTheDocument();
  });

  it('shows a day group as its count, then its entries with the first open', async () => {
    const [day] = groupLogsByDate(entries, 'PP');
    const { container } = render(<KitLogTimelineItem log={day} />);
    await userEvent.click(screen.getByRole('button', { name: '3 registros' }));
    const tabs = screen.getAllByRole('button').slice(1);
    expect(tabs.map((tab) => [tab.textContent, tab.getAttribute('aria-expanded')])).toEqual([
      ['10:10Status', 'true'],
      ['11:20Localidade', 'false'],
      ['12:30Status', 'false'],
    ]);
    expect(screen.getByText('Primeiro')).toBeInTheDocument();
    expect(container.querySelectorAll('.lucide-clock')).toHaveLength(3);
  });

  it('shows a month as its days with calendar icons, each day as its date and count', async () => {
    const days = groupLogsByDate([...entries, log({ id: 4, createdAt: '2026-03-09T13:00:00.000Z' })], 'PP');
    const [month] = groupLogsByDate(days, 'MMM yy', 'yyyy-MM');
    const { container } = render(<KitLogTimelineItem log={month} />);
    await userEvent.click(screen.getByRole('button', { name: '4 registros' }));
    const dayTabs = screen.getAllByRole('button', { name: /registros?$/ }).slice(1);
    expect(dayTabs.map((tab) => tab.textContent)).toEqual(['5 mar 20263 registros', '9 mar 20261 registro']);
    expect(container.querySelectorAll('.lucide-calendar-days')).toHaveLength(2);
    // The first day is open, showing its entries as closed tabs with clock icons.
    expect(screen.getByRole('button', { name: /10:10\s*Status/ })).toHaveAttribute('aria-expanded', 'true');
  });
});
