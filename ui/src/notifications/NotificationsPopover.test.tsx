import 'fake-indexeddb/auto';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { MemoryRouter, Route, Routes, useLocation, useNavigate } from 'react-router';
import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { stubResizeObserver } from '@/test/stubResizeObserver';
import { notificationDb, type StoredNotification } from './NotificationDatabase';
import { NotificationsPopover } from './NotificationsPopover';

beforeAll(stubResizeObserver);

const hoursAgo = (hours: number) => new Date(Date.now() - hours * 3600_000);
const records: StoredNotification[] = [
  {
    id: 'log.1',
    title: 'Alteração de Localidade',
    description: 'Kit A transferido para Estoque',
    read: 0,
    createdAt: hoursAgo(3),
    color: '#3b82f6',
  },
  {
    id: 'surgery.7.x',
    title: 'Lembrete de Cirurgia',
    description: 'Artroscopia irá iniciar às 10:30',
    redirect: '/schedule/7?date=2026-12-15',
    read: 0,
    createdAt: hoursAgo(1),
  },
  { id: 'log.2', title: 'Alteração de Localidade', description: 'Kit B transferido para Sala 1', read: 1, createdAt: hoursAgo(2) },
  { id: 'log.old', title: 'Alteração de Localidade', description: 'Kit C transferido para Sala 2', read: 0, createdAt: hoursAgo(25) },
];

function Where() {
  const location = useLocation();
  const navigate = useNavigate();
  return (
    <>
      <span data-testid="where">{location.pathname + location.search}</span>
      <button onClick={() => navigate(-1)}>back</button>
    </>
  );
}

function mount() {
  return render(
    <MemoryRouter initialEntries={['/', '/input']}>
      <NotificationsPopover />
      <Routes>
        <Route path="*" element={<Where />} />
      </Routes>
    </MemoryRouter>,
  );
}

const bell = () => screen.getByRole('button', { name: 'Notificações' });
const rows = () => within(screen.getByRole('list', { name: 'Notificações' })).getAllByRole('listitem');

describe('NotificationsPopover', () => {
  beforeEach(async () => {
    await notificationDb.clearDatabase();
    await notificationDb.notifications.bulkAdd(records);
  });

  it('lists the last day newest first and counts the unread ones', async () => {
    mount();
    expect(await screen.findByTestId('notification-badge')).toHaveTextContent('2');
    await userEvent.click(bell());
    expect(rows().map((row) => row.textContent)).toEqual([
      expect.stringContaining('Artroscopia irá iniciar às 10:30'),
      expect.stringContaining('Kit B transferido para Sala 1'),
      expect.stringContaining('Kit A transferido para Estoque'),
    ]);
    expect(rows().map((row) => row.dataset.read)).toEqual(['false', 'true', 'false']);
    expect(within(rows()[2]).getByText('Alteração de Localidade')).toHaveStyle({ backgroundColor: '#3b82f650' });
  });

  it('marks every listed record read when the panel closes, and the badge goes away', async () => {
    mount();
    await screen.findByTestId('notification-badge');
    await userEvent.click(bell());
    await userEvent.click(bell());
    await waitFor(() => expect(screen.queryByTestId('notification-badge')).not.toBeInTheDocument());
    const stored = await notificationDb.notifications.toArray();
    expect(Object.fromEntries(stored.map((n) => [n.id, n.read]))).toEqual({ 'log.1': 1, 'surgery.7.x': 1, 'log.2': 1, 'log.old': 0 });
  });

  it('follows a reminder to the agenda, replacing the history entry, and ignores rows without a link', async () => {
    mount();
    await userEvent.click(bell());
    await userEvent.click(rows()[2]);
    expect(screen.getByTestId('where')).toHaveTextContent('/input');
    await userEvent.click(rows()[0]);
    expect(screen.getByTestId('where')).toHaveTextContent('/schedule/7?date=2026-12-15');
    expect(screen.queryByRole('list', { name: 'Notificações' })).not.toBeInTheDocument();
    await waitFor(async () => expect((await notificationDb.notifications.get('surgery.7.x'))?.read).toBe(1));
    await userEvent.click(screen.getByRole('button', { name: 'back' }));
    expect(screen.getByTestId('where')).toHaveTextContent(/^\/$/);
  });
});
