import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useForm } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import { z } from 'zod';
import { describe, expect, it, vi } from 'vitest';
import { Button } from './Button';
import { Badge } from './Badge';
import { DeleteConfirmDialog } from './DeleteConfirmDialog';
import { shownCode } from '@/lib/ownCode';
import { Form, FormField, FormItem, FormMessage, useFormField } from './Form';
import { ChipsField, ShownCodeField, TextField } from './fields';
import { ItemCard } from './ItemCard';

describe('Button', () => {
  it.each([
    [{}, ['bg-teal-500', 'h-10', 'px-4'], []],
    [{ variant: 'secondary' as const, className: 'bg-red-600' }, ['bg-red-600', 'hover:bg-blue-600'], ['bg-blue-500']],
    [{ size: 'icon' as const, className: 'h-12' }, ['h-12', 'w-10', 'rounded-full'], ['h-10']],
    [{ variant: 'soft' as const, size: 'sm' as const }, ['bg-slate-200', 'h-9', 'px-3'], ['bg-teal-500', 'px-4']],
  ])('%j', (props, present, absent) => {
    render(<Button {...props}>Ok</Button>);
    const classes = screen.getByRole('button', { name: 'Ok' }).className.split(' ');
    for (const name of present) expect(classes).toContain(name);
    for (const name of absent) expect(classes).not.toContain(name);
  });

  it('gives its classes to its child with asChild', () => {
    render(
      <Button asChild variant="outline">
        <a href="/stock">Estoque</a>
      </Button>,
    );
    const link = screen.getByRole('link', { name: 'Estoque' });
    expect(link).toHaveClass('border-slate-300');
    expect(screen.queryByRole('button')).toBeNull();
  });
});

describe('Badge', () => {
  it.each([
    ['warning', 'border-yellow-500'],
    ['success', 'text-green-500'],
    ['unknown', 'rounded-full'],
  ])('%s', (variant, cls) => {
    render(<Badge variant={variant}>Em uso</Badge>);
    expect(screen.getByText('Em uso')).toHaveClass(cls);
  });
});

describe('DeleteConfirmDialog', () => {
  it('renders nothing while closed', () => {
    render(<DeleteConfirmDialog title="Excluir kit?" isOpen={false} onCancel={() => {}} onDelete={() => {}} />);
    expect(screen.queryByText('Excluir kit?')).toBeNull();
  });

  it('shows the title alone without a description and calls each handler', async () => {
    const user = userEvent.setup();
    const onCancel = vi.fn();
    const onDelete = vi.fn();
    render(<DeleteConfirmDialog title="Excluir kit?" isOpen onCancel={onCancel} onDelete={onDelete} />);
    const dialog = screen.getByRole('alertdialog');
    expect(dialog).toHaveTextContent(/^Excluir kit\?CancelarDeletar$/);
    await user.click(screen.getByRole('button', { name: 'Deletar' }));
    expect(onDelete).toHaveBeenCalledTimes(1);
    await user.click(screen.getByRole('button', { name: 'Cancelar' }));
    expect(onCancel).toHaveBeenCalled();
  });
});

const schema = z.object({ name: z.string().min(1, 'O nome é obrigatório'), team: z.array(z.string()) });

function NameForm({ onValid }: { onValid: (values: z.infer<typeof schema>) => void }) {
  const form = useForm<z.infer<typeof schema>>({ resolver: zodResolver(schema), defaultValues: { name: '', team: [] } });
  return (
    <Form {...form}>
      <form onSubmit={form.handleSubmit(onValid)}>
        <TextField form={form} fieldName="name" fieldLabel="Nome" placeholder="Nome do kit" />
        <ChipsField form={form} fieldName="team" fieldLabel="Equipe" />
        <button type="submit">Salvar</button>
      </form>
    </Form>
  );
}

describe('field wrappers', () => {
  it('shows the validation message, marks the control and links it for assistive technology', async () => {
    const user = userEvent.setup();
    const onValid = vi.fn();
    render(<NameForm onValid={onValid} />);
    await user.click(screen.getByRole('button', { name: 'Salvar' }));
    const input = screen.getByPlaceholderText('Nome do kit');
    const message = await screen.findByText('O nome é obrigatório');
    expect(onValid).not.toHaveBeenCalled();
    expect(input).toHaveAttribute('aria-invalid', 'true');
    expect(input.getAttribute('aria-describedby')?.split(' ')).toContain(message.id);
    expect(screen.getByText('Nome')).toHaveClass('text-red-500');
    expect(screen.getByLabelText('Nome')).toBe(input);

    await user.type(input, 'Kit 1');
    await user.click(screen.getByRole('button', { name: 'Salvar' }));
    expect(onValid).toHaveBeenCalledWith({ name: 'Kit 1', team: [] }, expect.anything());
    expect(screen.queryByText('O nome é obrigatório')).toBeNull();
    expect(input).toHaveAttribute('aria-invalid', 'false');
  });

  it('refuses the same chip twice', async () => {
    const user = userEvent.setup();
    const onValid = vi.fn();
    render(<NameForm onValid={onValid} />);
    const chips = screen.getByLabelText('Equipe');
    await user.type(chips, 'Dr. Lima{Enter}Dr. Lima{Enter}Dra. Reis{Enter}');
    await user.type(screen.getByPlaceholderText('Nome do kit'), 'Kit');
    await user.click(screen.getByRole('button', { name: 'Salvar' }));
    expect(onValid).toHaveBeenCalledWith({ name: 'Kit', team: ['Dr. Lima', 'Dra. Reis'] }, expect.anything());
  });
});

function CodeForm({ onValid }: { onValid: (values: { barcode: string }) => void }) {
  const form = useForm({ defaultValues: { barcode: '76656c6d00000001' } });
  return (
    <Form {...form}>
      <form onSubmit={form.handleSubmit(onValid)}>
        <ShownCodeField form={form} fieldName="barcode" fieldLabel="Código de barras" shown={shownCode} />
        <button type="submit">Salvar</button>
      </form>
    </Form>
  );
}

describe('ShownCodeField', () => {
  it('shows the short form, takes no typing and leaves the whole code in the form', async () => {
    const user = userEvent.setup();
    const onValid = vi.fn();
    render(<CodeForm onValid={onValid} />);
    const input = screen.getByLabelText('Código de barras');
    expect(input).toHaveValue('00000001');
    await user.type(input, '99');
    expect(input).toHaveValue('00000001');
    await user.click(screen.getByRole('button', { name: 'Salvar' }));
    expect(onValid).toHaveBeenCalledWith({ barcode: '76656c6d00000001' }, expect.anything());
  });
});

function Bare({ children }: { children?: string }) {
  const form = useForm({ defaultValues: { x: '' } });
  return (
    <Form {...form}>
      <FormField
        control={form.control}
        name="x"
        render={() => (
          <FormItem>
            <FormMessage data-testid="msg">{children}</FormMessage>
          </FormItem>
        )}
      />
    </Form>
  );
}

describe('FormMessage and useFormField', () => {
  it('renders no element without an error or children, and its children otherwise', () => {
    const { rerender } = render(<Bare />);
    expect(screen.queryByTestId('msg')).toBeNull();
    rerender(<Bare>Dica</Bare>);
    expect(screen.getByTestId('msg')).toHaveTextContent('Dica');
  });

  it('fails outside a field', () => {
    function Outside() {
      useFormField();
      return null;
    }
    function Host() {
      const form = useForm();
      return (
        <Form {...form}>
          <Outside />
        </Form>
      );
    }
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => render(<Host />)).toThrow('useFormField should be used within <FormField>');
  });
});

describe('ItemCard', () => {
  it('shows the placeholder without a photo and no barcode row without a code', () => {
    render(<ItemCard item={{ name: 'Pinça' }} />);
    expect(screen.getByRole('img')).toHaveAttribute('src', '/placeholder.svg');
    expect(screen.getByText('Pinça')).toHaveClass('uppercase');
    expect(document.querySelector('.p-image-preview-indicator')).toBeNull();
    expect(document.querySelector('svg')).toBeNull();
  });

  it('shows the backend photo, the code and the highlight', () => {
    const { container } = render(
      <ItemCard highlight item={{ name: 'Tesoura', barcode: '76656c6d42', photo: { url: '/uploads/t.png' } }} />,
    );
    expect(screen.getByRole('img')).toHaveAttribute('src', 'http://127.0.0.1:1337/uploads/t.png');
    expect(screen.getByText('76656c6d42')).toBeInTheDocument();
    expect(container.firstElementChild).toHaveClass('border-green-500', 'bg-green-50');
  });
});
