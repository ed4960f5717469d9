import { describe, expect, it } from 'vitest';
import { checkStockEntry, NOT_FOUND_OR_STOCKED, SEVERAL_KITS, stockEntryQuery } from './stockEntryCheck';

const statuses: Record<number, string> = {
  1: 'Disponível',
  2: 'Em uso',
  3: 'Em transporte',
  4: 'Esterilização',
  5: 'Expurgo',
  6: 'Retorno ao estoque',
  7: 'Reservado',
  8: 'Inicial',
  9: 'Inspeção',
};
const kit = (status: number | null, location = 2, id = 1) => ({
  id,
  name: 'Kit A',
  status: status === null ? null : { id: status, label: statuses[status] },
  location: { id: location },
});

describe('stock entry check', () => {
  it.each([
    ['sterilized', kit(4)],
    ['back unused from a surgery', kit(6, 3)],
    ['reserved for a surgery that was called off', kit(7, 4)],
    ['on its way to a room', kit(3, 4)],
    ['available somewhere else', kit(1, 4)],
    ['status-less', kit(null)],
    ['status-less stocked', kit(null, 3)],
  ])('lets a %s kit in', (_case, found) => {
    expect(checkStockEntry([found])).toEqual({ kit: found });
  });

  it.each([5, 2, 8, 9])('refuses a kit with status %i, naming the status', (status) => {
    expect(checkStockEntry([kit(status)])).toEqual({
      refusal: `O kit Kit A está com o status ${statuses[status]} e não pode entrar no estoque.`,
    });
  });

  it.each([
    ['no kit', [], NOT_FOUND_OR_STOCKED],
    ['a kit already available in stock', [kit(1, 3)], NOT_FOUND_OR_STOCKED],
    ['two kits with the code', [kit(4, 2, 1), kit(4, 2, 2)], SEVERAL_KITS],
    [
      'a kit in purge without a name, by its code',
      [{ ...kit(5), name: null, barcode: 'KIT-77' }],
      'O kit KIT-77 está com o status Expurgo e não pode entrar no estoque.',
    ],
  ])('refuses %s', (_case, found, refusal) => {
    expect(checkStockEntry(found)).toEqual({ refusal });
  });

  it('encodes the scanned code so it cannot add a filter', () => {
    expect(stockEntryQuery('A&filters[id]=2')).toBe('populate=kitItems,photo,status,location&filters[barcode]=A%26filters%5Bid%5D%3D2');
  });
});
