import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useForm } from 'react-hook-form';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { toast } from 'sonner';
import { Form } from '@/components/Form';
import { invoke } from '@/lib/invoke';
import { AutocompleteField, SEARCH_FAILED } from './AutocompleteField';
import { EntitySelect } from './EntitySelect';

vi.mock('@/lib/invoke', () => ({ invoke: vi.fn() }));
vi.mock('sonner', () => ({ toast: { error: vi.fn() } }));
const invokeMock = vi.mocked(invoke);

function NameField() {
  const form = useForm({ defaultValues: { name: '' } });
  return (
    <Form {...form}>
      <AutocompleteField form={form} fieldName="name" fieldLabel="Nome" entity="item-names" placeholder="Nome do item" />
      <p data-testid="value">{form.watch('name')}</p>
    </Form>
  );
}

function names(...descriptions: (string | undefined)[]) {
  return { data: descriptions.map((description, id) => ({ id, description })), meta: { pagination: { page: 1, pageCount: 1 } } };
}

describe('AutocompleteField', () => {
  beforeEach(() => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    invokeMock.mockReset();
    vi.mocked(toast.error).mockReset();
  });
  afterEach(() => vi.useRealTimers());

  it('searches 300 ms after the last key, encoded, and fills the field with a chosen suggestion', async () => {
    const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
    invokeMock.mockResolvedValue(names('Pinça Kelly', undefined));
    render(<NameField />);
    await user.type(screen.getByPlaceholderText('Nome do item'), 'pin&ç');
    expect(invokeMock).not.toHaveBeenCalled();
    await act(async () => void vi.advanceTimersByTime(300));
    expect(invokeMock).toHaveBeenCalledTimes(1);
    expect(invokeMock).toHaveBeenCalledWith('get', {
      input: {
        entity: 'item-names',
        params: 'pagination[pageSize]=100&pagination[page]=1&sort=description:asc&filters[description][$contains]=pin%26%C3%A7',
      },
    });
    const options = await screen.findAllByRole('option');
    expect(options.map((option) => option.textContent)).toEqual(['Pinça Kelly', '']);
    await user.click(options[0]);
    expect(screen.getByTestId('value')).toHaveTextContent('Pinça Kelly');
    expect(screen.queryByRole('listbox')).toBeNull();
  });

  it('clears the suggestions without reading for blanks only', async () => {
    const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
    invokeMock.mockResolvedValue(names('Tesoura'));
    render(<NameField />);
    const box = screen.getByPlaceholderText('Nome do item');
    await user.type(box, 'te');
    await act(async () => void vi.advanceTimersByTime(300));
    await screen.findByRole('listbox');
    await user.clear(box);
    await user.type(box, '   ');
    await act(async () => void vi.advanceTimersByTime(1000));
    expect(invokeMock).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('listbox')).toBeNull();
  });

  it('shows the error toast on a failed read', async () => {
    const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
    invokeMock.mockRejectedValue('Request failed');
    render(<NameField />);
    await user.type(screen.getByPlaceholderText('Nome do item'), 'x');
    await act(async () => void vi.advanceTimersByTime(300));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith(SEARCH_FAILED));
  });
});

function SpecialtyForm({ keepStorage }: { keepStorage?: boolean }) {
  const form = useForm({ defaultValues: { medicalSpecialty: '' } });
  return (
    <Form {...form}>
      <EntitySelect
        form={form}
        fieldName="medicalSpecialty"
        fieldLabel="Especialidade"
        entity="medical-specialties"
        keepStorage={keepStorage}
      />
    </Form>
  );
}

describe('EntitySelect', () => {
  beforeEach(() => {
    invokeMock.mockReset();
    invokeMock.mockResolvedValue({
      data: [
        { id: 1, label: 'Cardiologia' },
        { id: 2, label: 'Ortopedia' },
      ],
      meta: { pagination: { page: 1, pageCount: 1 } },
    });
  });

  it('keeps a copy of the options in session storage only when asked', async () => {
    const { unmount } = render(<SpecialtyForm keepStorage />);
    await waitFor(() => expect(sessionStorage.getItem('medicalSpecialty')).not.toBeNull());
    expect(JSON.parse(sessionStorage.getItem('medicalSpecialty')!)).toEqual([
      { id: 1, label: 'Cardiologia' },
      { id: 2, label: 'Ortopedia' },
    ]);
    unmount();
    sessionStorage.clear();
    render(<SpecialtyForm />);
    await waitFor(() => expect(invokeMock).toHaveBeenCalledTimes(2));
    expect(sessionStorage.getItem('medicalSpecialty')).toBeNull();
    expect(screen.getByText('Selecione uma opção')).toBeInTheDocument();
  });
});
