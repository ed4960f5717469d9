import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { KitCard } from './KitCard';

describe('KitCard', () => {
  it.each([
    [1, '1 item'],
    [2, '2 itens'],
    [12, '12 itens'],
  ])('shows %i items as "%s"', (count, text) => {
    render(<KitCard title="Kit A" count={count} />);
    expect(screen.getByText(text)).toBeInTheDocument();
  });

  it.each([[0], [undefined], [null]])('shows no count line for %s', (count) => {
    render(<KitCard title="Kit A" description="desc" count={count} />);
    expect(screen.getByTestId('kit-card').textContent).toBe('Kit Adesc');
  });

  it('uses the thumbnail, or the placeholder when the photo has none', () => {
    const { rerender } = render(
      <KitCard title="Kit A" image={{ url: '/uploads/a.png', formats: { thumbnail: { url: '/uploads/thumb_a.png' } } }} />,
    );
    expect(screen.getByAltText('Kit A').getAttribute('src')).toMatch(/\/uploads\/thumb_a\.png$/);
    rerender(<KitCard title="Kit A" image={{ url: '/uploads/small.png', formats: null }} />);
    expect(screen.getByAltText('Kit A').getAttribute('src')).toBe('/placeholder.svg');
  });

  it('covers the card while its work runs', () => {
    const { rerender } = render(<KitCard title="Kit A" />);
    expect(screen.queryByText('Carregando...')).toBeNull();
    rerender(<KitCard title="Kit A" isSelected />);
    expect(screen.getByRole('status')).toHaveTextContent('Carregando...');
  });
});
