import { render, screen, within } from '@testing-library/react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { describe, expect, it } from 'vitest';
import { ListPagination, pageWindow } from './ListPagination';

describe('pageWindow', () => {
  it.each([
    [1, 7, [1, 2, 3, 4, 5]],
    [3, 7, [1, 2, 3, 4, 5]],
    [4, 7, [2, 3, 4, 5, 6]],
    [6, 7, [3, 4, 5, 6, 7]],
    [7, 7, [3, 4, 5, 6, 7]],
    [4, 5, [2, 3, 4, 5]],
    [5, 5, [3, 4, 5]],
    [1, 2, [1, 2]],
    [1, 1, [1]],
  ])('page %i of %i', (page, pageCount, expected) => {
    expect(pageWindow(page, pageCount)).toEqual(expected);
  });
});

function renderFooter(pagination: { page: number; pageSize: number; pageCount: number; total: number }, search = '') {
  const router = createMemoryRouter(
    [
      {
        path: '/stock/kits',
        element: (
          <ListPagination pagination={pagination}>
            <p>lista</p>
          </ListPagination>
        ),
      },
    ],
    { initialEntries: [`/stock/kits${search}`] },
  );
  render(<RouterProvider router={router} />);
}

function footerParts() {
  const nav = screen.queryByRole('navigation');
  if (!nav) return [];
  return within(nav)
    .getAllByRole('listitem')
    .map((item) => item.textContent?.trim() || (item.querySelector('svg') ? '…' : ''));
}

describe('ListPagination', () => {
  it.each([
    [1, ['1', '2', '3', '4', '5', '…Mais páginas', 'Próximo']],
    [4, ['Anterior', '…Mais páginas', '2', '3', '4', '5', '6', '…Mais páginas', 'Próximo']],
    [7, ['Anterior', '…Mais páginas', '3', '4', '5', '6', '7']],
  ])('with 7 pages, page %i shows %j', (page, parts) => {
    renderFooter({ page, pageSize: 12, pageCount: 7, total: 80 });
    expect(footerParts().map((part) => part.replace(/^Mais páginas$/, '…Mais páginas'))).toEqual(parts);
    expect(screen.getByRole('link', { current: 'page' })).toHaveTextContent(String(page));
  });

  it('reads the footer range, clamped to the total', () => {
    renderFooter({ page: 3, pageSize: 12, pageCount: 3, total: 25 });
    expect(screen.getByText('Mostrando 25-25 de 25 resultados')).toBeInTheDocument();
  });

  it('keeps the other search parameters in every link', () => {
    renderFooter({ page: 2, pageSize: 12, pageCount: 3, total: 30 }, '?query=caixa&page=2&sort=name%3Aasc');
    expect(screen.getByLabelText('Go to next page')).toHaveAttribute('href', '?query=caixa&page=3&sort=name%3Aasc');
    expect(screen.getByLabelText('Go to previous page')).toHaveAttribute('href', '?query=caixa&page=1&sort=name%3Aasc');
  });

  it('shows only the list when there are no records', () => {
    renderFooter({ page: 1, pageSize: 12, pageCount: 0, total: 0 });
    expect(screen.getByText('lista')).toBeInTheDocument();
    expect(screen.queryByRole('navigation')).toBeNull();
    expect(screen.queryByText(/Mostrando/)).toBeNull();
  });
});
