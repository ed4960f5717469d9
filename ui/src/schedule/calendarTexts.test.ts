import { describe, expect, it } from 'vitest';
import { AGENDA_FORMATS, agendaLocalizer, CALENDAR_CULTURE } from './calendarTexts';

type RangeFormat = (range: { start: Date; end: Date }, culture: string, local: typeof agendaLocalizer) => string;
const day = (text: string) => new Date(`${text}T12:00:00`);
const pattern = (name: 'monthHeaderFormat' | 'dayHeaderFormat' | 'agendaDateFormat', date: Date) =>
  agendaLocalizer.format(date, AGENDA_FORMATS[name] as string, CALENDAR_CULTURE);

describe('agenda dates in Brazilian usage', () => {
  it.each([
    ['2026-12-13', '2026-12-19', '13 – 19 de dezembro'],
    ['2026-11-29', '2026-12-05', '29 de novembro – 5 de dezembro'],
    ['2026-12-27', '2027-01-02', '27 de dezembro de 2026 – 2 de janeiro de 2027'],
  ])('a week from %s to %s reads "%s"', (start, end, text) => {
    const format = AGENDA_FORMATS.dayRangeHeaderFormat as RangeFormat;
    expect(format({ start: day(start), end: day(end) }, CALENDAR_CULTURE, agendaLocalizer)).toBe(text);
  });

  it.each([
    ['dayHeaderFormat', '2026-12-17', 'quinta-feira, 17 de dez.'],
    ['monthHeaderFormat', '2026-12-17', 'dezembro de 2026'],
    ['agendaDateFormat', '2024-05-03', 'sex, 3 de mai.'],
  ] as const)('%s of %s reads "%s"', (name, date, text) => {
    expect(pattern(name, day(date))).toBe(text);
  });
});
