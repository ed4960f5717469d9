import { describe, expect, it } from 'vitest';
import { minutesToStart, surgeryDateText, surgeryTiming } from './surgeryTiming';

const now = new Date('2026-03-10T12:00:00.000Z');
const at = (minutes: number) => new Date(now.getTime() + minutes * 60_000).toISOString();

describe('surgery timing', () => {
  it.each([
    [25, 'soon', 'Início em 25min'],
    [30, 'soon', 'Início em 30min'],
    [31, 'ahead', 'Início em 31min'],
    [120, 'ahead', 'Início em 2h'],
    [-90, 'late', 'Atraso de 1h 30min'],
    [-(24 * 60 + 5), 'late', 'Atraso de 1d 5min'],
    [0.5, 'late', 'Atraso de '],
    [-0.5, 'late', 'Atraso de '],
  ])('a start %s minutes away is %s: "%s"', (minutes, tone, text) => {
    expect(surgeryTiming({ startDate: at(minutes) }, now)).toEqual({ tone, text });
  });

  it('cuts the minutes toward zero on both sides', () => {
    expect(minutesToStart(at(1.9), now)).toBe(1);
    expect(minutesToStart(at(-1.9), now)).toBe(-1);
  });

  it('a started surgery tells when it started, whatever its planned start', () => {
    const startedAt = new Date(2026, 2, 10, 9, 5).toISOString();
    expect(surgeryTiming({ startDate: at(-300), startedAt }, now)).toEqual({
      tone: 'started',
      text: 'Cirurgia iniciada em 10/03/2026 às 09:05',
    });
  });
});

describe('surgery date text', () => {
  it('repeats the day only when the end falls on another one', () => {
    const start = new Date(2026, 2, 10, 10, 0).toISOString();
    expect(surgeryDateText(start, new Date(2026, 2, 10, 12, 30).toISOString())).toBe('Ter, 10 mar - 10:00 até 12:30');
    expect(surgeryDateText(start, new Date(2026, 2, 11, 1, 15).toISOString())).toBe('Ter, 10 mar - 10:00 até Qua, 11 mar - 01:15');
  });
});
