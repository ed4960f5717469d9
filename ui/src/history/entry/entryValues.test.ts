import { describe, expect, it } from 'vitest';
import { fieldLabels } from '@/lib/fieldLabels';
import { formatFieldValue } from './formatFieldValue';
import { labelledFieldRows } from './labelledFieldRows';
import { fillPlaceholders, hasPlaceholders } from './placeholders';

// Set before the tables below are built: the kiosks run three hours behind UTC.
process.env.TZ = 'America/Sao_Paulo';

const BASE = 'http://backend.test:1348';

describe('formatFieldValue', () => {
  it.each([
    ['photo', { url: '/uploads/kit.png', formats: {} }, '/uploads/kit.png'],
    ['photo', null, ''],
    ['photo', { name: 'no url' }, ''],
    ['kitItems', [{ name: 'Pinça' }, { name: '', label: 'Caixa' }, { label: 'Tesoura' }], 'Pinça, Caixa, Tesoura'],
    ['weightMeasures', [1.2, 1.25], '1.2, 1.25'],
    ['medicalTeam', ['Ana', 'Bruno'], 'Ana, Bruno'],
    ['kitItems', [], ''],
    ['status', { id: 4, label: 'Esterilização' }, 'Esterilização'],
    ['location', { id: 3, name: 'Stock', label: 'ignored' }, 'Stock'],
    ['location', { id: 3 }, ''],
    ['location', null, ''],
    ['startDate', '2024-03-15T17:30:00.000Z', '15/03/2024 - 14:30'],
    ['endedAt', '2024-03-15T14:30:00-03:00', '15/03/2024 - 14:30'],
    ['startDate', '2024-03-15', '15/03/2024'],
    // Day first even where the month could be read first.
    ['startDate', '2024-04-03T17:30:00.000Z', '03/04/2024 - 14:30'],
    ['endDate', '2024-04-03', '03/04/2024'],
    ['amount', 12, '12'],
    ['name', '12', '12'],
    ['name', '2024', '2024'],
    ['weight', 4.25, '4.25'],
    ['hasWeightDivergence', true, 'Sim'],
    ['isPackage', false, 'Não'],
    ['weightDivergenceReason', 'success', 'Sucesso'],
    ['weightDivergenceReason', 'used', 'Utilizado'],
    ['name', 'constructor', 'constructor'],
    ['name', '<b>Kit</b>', '<b>Kit</b>'],
    ['name', undefined, ''],
  ])('%s = %j shows %j', (key, value, expected) => {
    expect(formatFieldValue(key, value)).toBe(expected);
  });
});

describe('labelledFieldRows', () => {
  it('lists the known fields the object has, null included, in the label table order', () => {
    const rows = labelledFieldRows(
      { weightMeasures: [1.2], updatedAt: '2024-01-01T00:00:00.000Z', status: { label: 'Inicial' }, name: 'Kit A', photo: null, amount: 0 },
      BASE,
    );
    expect(rows).toEqual([
      { key: 'amount', label: 'Quantidade', value: '0' },
      { key: 'name', label: 'Nome', value: 'Kit A' },
      { key: 'photo', label: 'Foto', value: '' },
      { key: 'status', label: 'Status', value: 'Inicial' },
      { key: 'weightMeasures', label: 'Medidas de peso', value: '1.2' },
    ]);
  });

  it.each([
    ['a backend media object', { url: '/uploads/kit_1.png' }, `${BASE}/uploads/kit_1.png`],
    ['a backend media object in upper case', { url: '/uploads/KIT.JPEG' }, `${BASE}/uploads/KIT.JPEG`],
    ['a text ending in .png', '/uploads/kit_1.png', undefined],
    ['a media object elsewhere', { url: 'https://elsewhere.test/kit.png' }, undefined],
    ['a protocol-relative path', { url: '//elsewhere.test/kit.png' }, undefined],
    ['a path that is no picture', { url: '/uploads/report.pdf' }, undefined],
    ['a url that is no text', { url: ['/uploads/kit.png'] }, undefined],
  ])('%s becomes an image only when stored on the backend', (_name, photo, image) => {
    const [row] = labelledFieldRows({ photo }, BASE);
    expect(row.image).toBe(image);
    expect(row.label).toBe('Foto');
  });

  it.each([[null], [undefined], ['text'], [[{ name: 'x' }]]])('gives no rows for %j', (value) => {
    expect(labelledFieldRows(value, BASE)).toEqual([]);
  });

  it('knows the 39 fields and value words', () => {
    expect(Object.keys(fieldLabels)).toHaveLength(39);
    expect(labelledFieldRows(Object.fromEntries(Object.keys(fieldLabels).map((k) => [k, 'x'])), BASE).map((r) => r.key)).toEqual(
      Object.keys(fieldLabels),
    );
  });
});

describe('placeholders', () => {
  it.each([
    ['Kit {name} cadastrado', { name: 'Laparoscopia' }, 'Kit Laparoscopia cadastrado'],
    ['Kit {name} cadastrado', { description: 'x' }, 'Kit {name} cadastrado'],
    ['Kit {name} cadastrado', { name: null }, 'Kit {name} cadastrado'],
    ['Kit {name} cadastrado', null, 'Kit {name} cadastrado'],
    ['Kit {name} cadastrado', undefined, 'Kit {name} cadastrado'],
    ['{status} em {location}', { status: { label: 'Reservado' }, location: { name: 'Sala 1' } }, 'Reservado em Sala 1'],
    ['Início {startDate}', { startDate: '2024-03-15T17:30:00.000Z' }, 'Início 15/03/2024 - 14:30'],
    ['{name}', { name: '<img src=x onerror=alert(1)>' }, '<img src=x onerror=alert(1)>'],
    ['{constructor} {toString}', {}, '{constructor} {toString}'],
    ['sem campos', { name: 'x' }, 'sem campos'],
    [null, { name: 'x' }, ''],
  ])('fills %j with %j', (text, data, expected) => {
    expect(fillPlaceholders(text, data)).toBe(expected);
  });

  it.each([
    ['Kit {name}', true],
    ['{a_1}', true],
    ['{}', false],
    ['{ name }', false],
    ['sem campos', false],
    [null, false],
  ])('%j has placeholders: %s', (text, expected) => {
    expect(hasPlaceholders(text)).toBe(expected);
  });
});
