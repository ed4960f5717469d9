import { describe, expect, it } from 'vitest';
import { cameraFields } from './cameraFields';
import { kioskSettingsSchema } from './kioskSettingsSchema';
import { profileGroups, profileQuery } from './profileOptions';
import { formInitialValues, isUnchanged, keptValues } from './saveSettings';

const valid = {
  kelto_type: 'LITE',
  balance_camera: '',
  login_camera: 'cam-1',
  location: '7',
  qrcode_check: '',
  server_address: 'http://127.0.0.1:1337',
  inactivity_minutes: '5',
  notification_seconds: '2',
  thermometer_dir_path: '',
};

function messages(input: Record<string, unknown>) {
  const result = kioskSettingsSchema.safeParse(input);
  return result.success ? {} : Object.fromEntries(result.error.issues.map((issue) => [issue.path.join('.'), issue.message]));
}

describe('kiosk settings validation', () => {
  it.each([
    ['an empty inactivity field', { inactivity_minutes: '' }, { inactivity_minutes: 'O valor mínimo é 5 minutos' }],
    ['4 minutes', { inactivity_minutes: '4' }, { inactivity_minutes: 'O valor mínimo é 5 minutos' }],
    ['1 s of notification interval', { notification_seconds: '1' }, { notification_seconds: 'O valor mínimo é 2 segundos' }],
    ['an empty notification field', { notification_seconds: '' }, { notification_seconds: 'O valor mínimo é 2 segundos' }],
    ['a slip of the finger after the digit', { notification_seconds: '5/' }, { notification_seconds: 'Informe um número inteiro' }],
    ['a fraction of a second', { notification_seconds: '2.5' }, { notification_seconds: 'Informe um número inteiro' }],
    ['letters in the minutes', { inactivity_minutes: 'dez' }, { inactivity_minutes: 'Informe um número inteiro' }],
    ['a negative whole number', { inactivity_minutes: '-3' }, { inactivity_minutes: 'O valor mínimo é 5 minutos' }],
    ['stored numbers of an earlier save', { inactivity_minutes: 5, notification_seconds: 2 }, {}],
    ['no profile', { location: '' }, { location: 'Selecione o perfil' }],
    ['a type that is not text', { kelto_type: 3 }, { kelto_type: 'Selecione o tipo de kelto' }],
    ['the minimums themselves', {}, {}],
  ])('%s', (_case, change, expected) => {
    expect(messages({ ...valid, ...change })).toEqual(expected);
  });

  it('stores numbers, drops unknown keys and defaults the type', () => {
    const { kelto_type: _type, ...withoutType } = valid;
    const parsed = kioskSettingsSchema.parse({ ...withoutType, department: '99', inactivity_minutes: '15' });
    expect(parsed).toMatchObject({ kelto_type: 'LITE', inactivity_minutes: 15, notification_seconds: 2 });
    expect(parsed).not.toHaveProperty('department');
  });
});

describe('profile options', () => {
  const departments = [
    {
      id: 1,
      name: 'Centro Cirúrgico A',
      locations: [
        { id: 10, name: 'Sala 1', module_role: { has_balance: false } },
        { id: 11, name: 'Expurgo', module_role: { has_balance: true } },
        { id: 12, name: 'Sala 2', module_role: { has_balance: false } },
      ],
    },
    { id: 2, name: 'CME', locations: [{ id: 3, name: 'Estoque', module_role: { has_balance: true } }] },
    { id: 3, name: 'Sem papel', locations: [{ id: 30, name: 'Depósito', module_role: null }] },
  ];

  it('groups each department with only the locations that match the type, in order', () => {
    expect(profileGroups(departments, false)).toEqual([
      {
        label: 'Centro Cirúrgico A',
        options: [
          { label: 'Sala 1', value: '10' },
          { label: 'Sala 2', value: '12' },
        ],
      },
    ]);
    expect(profileGroups(departments, true)).toEqual([
      { label: 'Centro Cirúrgico A', options: [{ label: 'Expurgo', value: '11' }] },
      { label: 'CME', options: [{ label: 'Estoque', value: '3' }] },
    ]);
  });

  it('asks the backend for departments that have such a location', () => {
    expect(profileQuery(true)).toBe(
      'populate=locations%2Clocations.module_role&filters%5Blocations%5D%5Bmodule_role%5D%5Bhas_balance%5D%5B%24eq%5D=true',
    );
  });
});

describe('camera fields follow the list order', () => {
  it.each([
    [['a', 'b'], 2, { login_camera: 'a', balance_camera: 'b' }],
    [['a', 'b'], 1, { login_camera: 'a', balance_camera: '' }],
    [['a'], 2, { login_camera: 'a', balance_camera: '' }],
    [[], 2, { login_camera: '', balance_camera: '' }],
  ])('%j with %i cameras', (ids, qty, expected) => {
    expect(cameraFields(ids, qty)).toEqual(expected);
  });
});

describe('unchanged edit', () => {
  // What a create-mode save stores: the touchscreen field is not drawn there, so the key is absent.
  const stored = { ...valid, inactivity_minutes: 5, notification_seconds: 2, department: '4' };
  // The edit form draws the touchscreen field, which holds empty text.
  const validated = kioskSettingsSchema.parse({ ...stored, touchscreen: '' });
  const initial = (settings: Record<string, unknown>) => formInitialValues(settings, 'http://127.0.0.1:1337');

  it('is unchanged when every validated value equals the initial one, a missing key starting as empty text', () => {
    expect(isUnchanged(validated, initial(stored))).toBe(true);
    expect(isUnchanged(validated, initial({ ...stored, touchscreen: '' }))).toBe(true);
  });

  it.each<[string, Record<string, unknown>]>([
    ['swapped cameras', { login_camera: 'cam-2' }],
    ['a number stored as text', { inactivity_minutes: '5' }],
    ['a stored number that is missing', { inactivity_minutes: undefined }],
    ['a stored touchscreen value', { touchscreen: 'calibrado' }],
  ])('is changed for %s', (_case, change) => {
    expect(isUnchanged(validated, initial({ ...stored, ...change }))).toBe(false);
  });

  it('starts a missing server address with the built-in one', () => {
    expect(initial({}).server_address).toBe('http://127.0.0.1:1337');
    expect(initial({ server_address: 'http://outro' }).server_address).toBe('http://outro');
  });
});

describe('the sensor check is kept only on a kiosk with a scale', () => {
  it.each([
    ['LITE', { balance_check: '' }, false],
    ['LITE', {}, false],
    ['FULL', { balance_check: '' }, true],
  ])('%s with %j', (type, extra, kept) => {
    const values = keptValues(kioskSettingsSchema.parse({ ...valid, kelto_type: type, ...extra }));
    expect('balance_check' in values).toBe(kept);
  });
});
