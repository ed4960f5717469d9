import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { ContinueOrNewDialog } from './ContinueOrNewDialog';

describe('ContinueOrNewDialog', () => {
  it('calls each action from its own button and stays open on Escape', async () => {
    const onContinue = vi.fn();
    const onNew = vi.fn();
    render(<ContinueOrNewDialog title="Retomar?" description="Há um cadastro" isOpen onContinue={onContinue} onNew={onNew} />);
    await userEvent.keyboard('{Escape}');
    expect(screen.getByRole('alertdialog')).toHaveTextContent('Há um cadastro');
    await userEvent.click(screen.getByRole('button', { name: 'Continuar' }));
    await userEvent.click(screen.getByRole('button', { name: 'Iniciar novo' }));
    expect(onContinue).toHaveBeenCalledTimes(1);
    expect(onNew).toHaveBeenCalledTimes(1);
  });

  it('draws nothing while closed', () => {
    render(<ContinueOrNewDialog title="Retomar?" isOpen={false} onContinue={() => {}} onNew={() => {}} />);
    expect(screen.queryByRole('alertdialog')).toBeNull();
  });
});
