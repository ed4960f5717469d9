import { act, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '@/lib/invoke';
import { ConsultationDetails } from './ConsultationDetails';
import { lookupParams, type FoundRecord } from './lookupByBarcode';
import { shownRecord } from './shownRecord';
import { useBarcodeLookup } from './useBarcodeLookup';

vi.mock('@/lib/invoke', () => ({ invoke: vi.fn() }));
const invokeMock = vi.mocked(invoke);
const toastError = vi.hoisted(() => vi.fn());
vi.mock('sonner', () => ({ toast: { error: toastError, success: vi.fn() } }));

const kitItems = [
  { id: 1, name: 'Pinça Kelly' },
  { id: 2, name: 'Caixa metálica' },
  { id: 3, name: 'Tesoura' },
];
const kit = { id: 9, name: 'Kit Laparoscopia', barcode: 'K-9', kitItems };

describe('shownRecord', () => {
  it.each([
    ['a kit shows itself and its items', { ...kit, entity: 'kits' }, 9, [1, 2, 3], false, undefined],
    ['a kit item shows its kit, the scanned item first', { id: 2, name: 'Caixa', entity: 'kit-items', kit }, 9, [2, 1, 3], false, 2],
    ['a kit item whose kit is gone shows itself', { id: 2, name: 'Caixa', entity: 'kit-items', kit: null }, 2, [], true, undefined],
    ['an item shows itself alone', { id: 5, name: 'Tesoura avulsa', entity: 'items' }, 5, [], true, undefined],
  ])('%s', (_name, found, recordId, itemIds, asItem, highlightId) => {
    const shown = shownRecord(found as FoundRecord);
    expect([shown.record.id, shown.kitItems.map((i) => i.id), shown.asItem, shown.highlightId]).toEqual([
      recordId,
      itemIds,
      asItem,
      highlightId,
    ]);
  });

  it('sends the scanned code as one encoded value', () => {
    const params = new URLSearchParams(lookupParams('a&filters[id]=1 #'));
    expect([...params.keys()]).toEqual(['filters[barcode]', 'populate']);
    expect(params.get('filters[barcode]')).toBe('a&filters[id]=1 #');
  });
});

function rows() {
  return [...document.querySelectorAll('[data-field]')].map((row) => row.textContent);
}

describe('ConsultationDetails', () => {
  it('shows a kit with labelled rows, "-" for empty fields and the divergence tag', () => {
    render(
      <ConsultationDetails
        data={{
          entity: 'kits',
          id: 9,
          name: 'Kit Laparoscopia',
          barcode: 'K-9',
          status: { id: 1, label: 'Disponível' },
          location: { id: 3, name: 'Stock' },
          sterilizationType: null,
          doctor: '',
          description: 'Instrumental',
          weightDivergenceReason: '',
        }}
      />,
    );
    expect(rows()).toEqual([
      'ID: 9',
      'Nome do Kit: Kit Laparoscopia',
      'Status: Disponível',
      'Localidade: Stock',
      'Tipo de esterilização: -',
      'Médico: -',
      'Descrição: Instrumental',
      'Possui divergência: Não',
      'Motivo da divergência: -',
    ]);
    expect(screen.getByText('K-9')).toBeInTheDocument();
    expect(screen.getByRole('img')).toHaveAttribute('src', '/placeholder.svg');
  });

  it('shows an item without divergence rows or kit items, its doctor one column wide', () => {
    render(<ConsultationDetails data={{ entity: 'items', id: 5, name: 'Tesoura', doctor: 'Dr. Paulo', hasWeightDivergence: true }} />);
    expect(rows()).toEqual(['ID: 5', 'Nome do Item: Tesoura', 'Médico: Dr. Paulo']);
    expect(document.querySelector('[data-field=doctor]')).not.toHaveClass('col-span-2');
    expect(screen.queryByText('ITENS DO KIT')).toBeNull();
  });

  it('marks a divergent kit with "Sim"', () => {
    render(<ConsultationDetails data={{ entity: 'kits', id: 9, hasWeightDivergence: true }} />);
    expect(rows()).toContain('Possui divergência: Sim');
  });

  it('shows a kit item whose kit is gone as the item itself', () => {
    render(<ConsultationDetails data={{ entity: 'kit-items', id: 4, name: 'Pinça solta', barcode: 'KI-4', amount: 2, kit: null }} />);
    expect(rows()).toEqual(['ID: 4', 'Nome do Item: Pinça solta', 'Quantidade: 2']);
    expect(screen.getByText('KI-4')).toBeInTheDocument();
  });

  it('draws nothing without a record', () => {
    const { container } = render(<ConsultationDetails data={undefined} />);
    expect(container).toBeEmptyDOMElement();
  });
});

type Pending = { entity: string; code: string; resolve: (value: unknown) => void; reject: (error: unknown) => void };

describe('useBarcodeLookup', () => {
  let calls: Pending[];
  beforeEach(() => {
    calls = [];
    toastError.mockReset();
    invokeMock.mockReset();
    invokeMock.mockImplementation(
      (_command, args) =>
        new Promise((resolve, reject) => {
          const input = (args as { input: { entity: string; params: string } }).input;
          calls.push({ entity: input.entity, code: new URLSearchParams(input.params).get('filters[barcode]')!, resolve, reject });
        }),
    );
  });

  function Probe() {
    const { qrCodeData } = useBarcodeLookup();
    return <p data-testid="found">{qrCodeData ? `${qrCodeData.entity}:${String(qrCodeData.name)}` : 'none'}</p>;
  }

  const scan = (code: string) =>
    act(() => {
      for (const key of code) window.dispatchEvent(new KeyboardEvent('keydown', { key }));
      window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }));
    });

  const answer = async (index: number, data: unknown[]) => {
    await act(async () => calls[index].resolve({ data }));
  };

  it('reads kits, then kit items, then items, one after the other', async () => {
    render(<Probe />);
    scan('X1');
    await waitFor(() => expect(calls).toHaveLength(1));
    await answer(0, []);
    await waitFor(() => expect(calls).toHaveLength(2));
    await answer(1, []);
    await waitFor(() => expect(calls).toHaveLength(3));
    await answer(2, [{ id: 1, name: 'Tesoura' }]);
    expect(calls.map((c) => c.entity)).toEqual(['kits', 'kit-items', 'items']);
    expect(screen.getByTestId('found')).toHaveTextContent('items:Tesoura');
  });

  it('keeps the later scan when the earlier lookup finishes last', async () => {
    render(<Probe />);
    scan('SLOW');
    await waitFor(() => expect(calls).toHaveLength(1));
    scan('FAST');
    await waitFor(() => expect(calls).toHaveLength(2));
    await answer(1, [{ id: 2, name: 'Kit rápido' }]);
    expect(screen.getByTestId('found')).toHaveTextContent('kits:Kit rápido');
    await answer(0, [{ id: 1, name: 'Kit lento' }]);
    expect(screen.getByTestId('found')).toHaveTextContent('kits:Kit rápido');
  });

  it('says so when no collection has the code, and keeps what it showed', async () => {
    render(<Probe />);
    scan('A');
    await waitFor(() => expect(calls).toHaveLength(1));
    await answer(0, [{ id: 1, name: 'Kit A' }]);
    scan('NOPE');
    for (let i = 1; i <= 3; i++) {
      await waitFor(() => expect(calls).toHaveLength(i + 1));
      await answer(i, []);
    }
    expect(toastError).toHaveBeenCalledWith('Nenhum registro encontrado com esse QR Code.');
    expect(screen.getByTestId('found')).toHaveTextContent('kits:Kit A');
  });

  it('stops the lookup of a scan already replaced, without its not-found message', async () => {
    render(<Probe />);
    scan('NOPE');
    await waitFor(() => expect(calls).toHaveLength(1));
    scan('B');
    await waitFor(() => expect(calls).toHaveLength(2));
    await answer(1, [{ id: 2, name: 'Kit B' }]);
    await answer(0, []);
    expect(calls.map((c) => `${c.entity}:${c.code}`)).toEqual(['kits:NOPE', 'kits:B']);
    expect(toastError).not.toHaveBeenCalled();
    expect(screen.getByTestId('found')).toHaveTextContent('kits:Kit B');
  });
});
