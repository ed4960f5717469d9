import { beforeAll, describe, expect, it } from 'vitest';
import { formatDate } from './formatDate';

beforeAll(() => {
  // A computer three hours behind UTC, as the kiosks run.
  process.env.TZ = 'America/Sao_Paulo';
});

describe('formatDate', () => {
  it.each([
    ['2026-03-05T13:00:00.000Z', undefined, '05/03/2026'],
    ['2026-03-05T13:00:00.000Z', 'HH:mm', '10:00'],
    ['2026-03-05T13:07:09.000Z', 'HH:mm:ss', '10:07:09'],
    ['2026-03-05T13:00:00.000Z', 'P - HH:mm', '05/03/2026 - 10:00'],
    ['2026-03-06T02:30:00.000Z', 'yyyy-MM-dd', '2026-03-05'],
    ['2026-03-05T13:00:00.000Z', "dd/MM/yyyy 'às' HH:mm", '05/03/2026 às 10:00'],
    ['2026-03-05T13:00:00.000Z', "dd 'de' MMMM", '05 de março'],
    ['2026-03-05T13:00:00.000Z', 'dd MMM', '05 mar'],
    ['2026-03-05T13:00:00.000Z', 'EEEE', 'quinta-feira'],
    ['2026-03-05T13:00:00.000Z', 'EEEEEE', 'qui'],
  ])('%s as %s', (input, pattern, expected) => {
    expect(formatDate(input, pattern)).toBe(expected);
  });

  it.each([[undefined], [null], [''], ['not a date']])('gives empty text for %s', (input) => {
    expect(formatDate(input)).toBe('');
  });

  it('formats a Date object', () => {
    expect(formatDate(new Date(2026, 0, 31, 8, 5), 'P - HH:mm')).toBe('31/01/2026 - 08:05');
  });
});
