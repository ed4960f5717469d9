import { describe, expect, it } from 'vitest';
import { DATE_ORDER_MESSAGE, leadMinutes, reservationSchema } from './reservationSchema';

const start = new Date(2024, 4, 10, 10, 0);
const valid = {
  name: 'Artroscopia',
  surgeryType: '1',
  description: 'Joelho',
  department: '1',
  location: '5',
  mainDoctor: 'Dr. Lima',
  medicalSpecialty: '2',
  startDate: start,
  endDate: new Date(2024, 4, 10, 10, 30),
  timeToNotify: new Date(2024, 4, 10, 1, 0),
  medicalTeam: ['Ana'],
};

function messages(values: Record<string, unknown>, minimum: number) {
  const result = reservationSchema(minimum).safeParse(values);
  return result.success ? {} : Object.fromEntries(result.error.issues.map((issue) => [issue.path.join('.'), issue.message]));
}

describe('reservation form rules', () => {
  it.each([
    ['30 minutes with a minimum of 30', 30, 30, {}],
    ['29 minutes with a minimum of 30', 29, 30, { startDate: DATE_ORDER_MESSAGE, endDate: DATE_ORDER_MESSAGE }],
    ['an end equal to the start with no minimum', 0, 0, {}],
    ['an end before the start with no minimum', -5, 0, { startDate: DATE_ORDER_MESSAGE, endDate: DATE_ORDER_MESSAGE }],
  ])('%s', (_name, minutes, minimum, expected) => {
    expect(messages({ ...valid, endDate: new Date(start.getTime() + minutes * 60_000) }, minimum)).toEqual(expected);
  });

  it('names each missing field, and still checks the dates when only texts are empty', () => {
    const found = messages({ ...valid, name: '', medicalTeam: [], endDate: start }, 30);
    expect(found).toEqual({
      name: 'O campo Nome da Cirurgia é obrigatório',
      medicalTeam: 'O campo Equipe Médica é obrigatório',
      startDate: DATE_ORDER_MESSAGE,
      endDate: DATE_ORDER_MESSAGE,
    });
  });

  it('asks for the dates before comparing them', () => {
    expect(messages({ ...valid, startDate: '', endDate: undefined }, 30)).toEqual({
      startDate: 'O campo Início da Cirurgia é obrigatório',
      endDate: 'O campo Fim da Cirurgia é obrigatório',
    });
  });

  it.each([
    ['a room of the chosen department', { '1': ['5', '6'] }, '5', {}],
    ['a room left over from another department', { '1': ['5'], '2': ['7'] }, '7', { location: 'O campo Sala de Cirurgia é obrigatório' }],
    ["a room before the department's rooms are read", {}, '5', { location: 'O campo Sala de Cirurgia é obrigatório' }],
  ])("takes %s only when it is one of the department's rooms", (_name, rooms, location, expected) => {
    const byDepartment = rooms as Record<string, string[]>;
    const result = reservationSchema(0, (department) => byDepartment[department]).safeParse({ ...valid, department: '1', location });
    const found = result.success ? {} : Object.fromEntries(result.error.issues.map((issue) => [issue.path.join('.'), issue.message]));
    expect(found).toEqual(expected);
  });

  it('reads the notice time of day as its lead in minutes', () => {
    expect(leadMinutes(new Date(2024, 0, 1, 1, 30))).toBe(90);
    expect(leadMinutes(new Date(2024, 0, 1, 0, 15))).toBe(15);
  });
});
