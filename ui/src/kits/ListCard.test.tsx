import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '@/lib/invoke';
import { ListCard, countLabel, type ListCardProps } from './ListCard';

vi.mock('@/lib/invoke', () => ({ invoke: vi.fn() }));
const invokeMock = vi.mocked(invoke);

beforeEach(() => {
  invokeMock.mockReset();
  invokeMock.mockResolvedValue({ data: { id: 7 } });
});

function renderCard(props: ListCardProps) {
  const router = createMemoryRouter([{ path: '/', element: <ListCard title="Kit Laparoscopia" {...props} /> }]);
  render(<RouterProvider router={router} />);
}

describe('countLabel', () => {
  it.each([
    [1, '1 item'],
    [5, '5 itens'],
    [0, undefined],
    [undefined, undefined],
    [null, undefined],
  ])('%s gives %s', (count, label) => {
    expect(countLabel(count)).toBe(label);
  });
});

describe('ListCard', () => {
  it('shows the placeholder picture, badges and the count line', () => {
    renderCard({ count: 2, status: { label: 'Disponível', variant: 'success' }, location: { name: 'Estoque' } });
    expect(screen.getByRole('img', { name: 'Kit Laparoscopia' })).toHaveAttribute('src', '/placeholder.svg');
    expect(screen.getByText('2 itens')).toBeInTheDocument();
    expect(screen.getByText('Disponível')).toHaveClass('border-green-500');
    expect(screen.getByText('Estoque')).toHaveClass('border-gray-500');
  });

  it('has neither delete nor edit button without their props', () => {
    renderCard({});
    expect(screen.queryByRole('button', { name: 'Deletar' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Editar' })).toBeNull();
  });

  it('deletes only after the confirmation', async () => {
    const user = userEvent.setup();
    const onDelete = vi.fn();
    renderCard({ onDelete });
    await user.click(screen.getByRole('button', { name: 'Deletar' }));
    expect(screen.getByRole('alertdialog')).toHaveTextContent('Tem certeza que deseja deletar?');
    expect(screen.getByRole('alertdialog')).toHaveTextContent('Toda a informação será perdida.');
    await user.click(screen.getByRole('button', { name: 'Cancelar' }));
    expect(onDelete).not.toHaveBeenCalled();
    await user.click(screen.getByRole('button', { name: 'Deletar' }));
    await user.click(screen.getByRole('button', { name: 'Deletar' }));
    expect(onDelete).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });

  it('calls onEdit and never reads a record for the menu', async () => {
    const user = userEvent.setup();
    const onEdit = vi.fn();
    renderCard({ onEdit, openEditMenu: true, id: '7', type: 'kit' });
    await user.click(screen.getByRole('button', { name: 'Editar' }));
    expect(onEdit).toHaveBeenCalledTimes(1);
    expect(invokeMock).not.toHaveBeenCalled();
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('shows the code and the divergence reason in pop-overs', async () => {
    const user = userEvent.setup();
    renderCard({ barcode: '76656c6d10000001', hasWeightDivergence: true, weightDivergenceReason: 'Pinça trocada' });
    await user.click(screen.getByRole('button', { name: 'Código de barras' }));
    expect(await screen.findByText('76656c6d10000001')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'APRESENTA DIVERGÊNCIA' }));
    expect(await screen.findByText('Pinça trocada')).toBeInTheDocument();
  });
});

describe('CardEditMenu through the card', () => {
  it.each([
    [
      'kit',
      { id: '7', entity: 'kits', params: 'populate=photo,sterilizationType,medicalSpecialty,kitItems,kitItems.packageType,kitItems.photo' },
      [
        ['Informações do Cadastro', '/stock/edit/kit/7/step-1'],
        ['Fotografia', '/stock/edit/kit/7/step-2'],
        ['Informações dos Itens', '/stock/edit/kit/7/step-3'],
      ],
    ],
    [
      'item',
      { id: '7', entity: 'items', params: 'populate=photo,itemType,sterilizationType' },
      [
        ['Informações do Cadastro', '/stock/edit/item/7/step-1'],
        ['Fotografia', '/stock/edit/item/7/step-2'],
      ],
    ],
  ] as const)('a %s card reads its record and offers its edit pages', async (type, input, entries) => {
    const user = userEvent.setup();
    renderCard({ openEditMenu: true, id: '7', type });
    expect(invokeMock).toHaveBeenCalledWith('get', { input });
    await waitFor(() => expect(screen.getByRole('button', { name: 'Editar' })).toHaveAttribute('aria-haspopup', 'menu'));
    await user.click(screen.getByRole('button', { name: 'Editar' }));
    const items = await screen.findAllByRole('menuitem');
    expect(items.map((item) => [item.textContent, item.getAttribute('href')])).toEqual(entries);
  });

  it('opens nothing when the record cannot be read', async () => {
    const user = userEvent.setup();
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    invokeMock.mockRejectedValue('Failed to fetch data from Strapi: 500');
    renderCard({ openEditMenu: true, id: '7', type: 'kit' });
    await waitFor(() => expect(consoleError).toHaveBeenCalledWith('Failed to fetch data:', 'Failed to fetch data from Strapi: 500'));
    await user.click(screen.getByRole('button', { name: 'Editar' }));
    expect(screen.queryByRole('menu')).toBeNull();
    consoleError.mockRestore();
  });
});
