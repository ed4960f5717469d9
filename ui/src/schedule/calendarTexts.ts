import { dateFnsLocalizer, type DateLocalizer, type Formats, type Messages } from 'react-big-calendar';
import { format, getDay, parse, startOfWeek } from 'date-fns';
import { ptBR } from 'date-fns/locale';

export const CALENDAR_TEXTS = {
  week: 'Semana',
  work_week: 'Semana de trabalho',
  day: 'Dia',
  month: 'Mês',
  previous: 'Anterior',
  next: 'Próximo',
  today: 'Hoje',
  agenda: 'Programação',
  date: 'Data',
  time: 'Hora',
  event: 'Evento',
  allDay: 'Dia todo',
  noEventsInRange: 'Não há eventos nesse período.',
} as const;

export const AGENDA_MESSAGES: Messages = {
  ...CALENDAR_TEXTS,
  showMore: (count: number) => `+${count} mais`,
};

export const CALENDAR_CULTURE = 'pt-BR';

type Range = { start: Date; end: Date };

// Day first, then the month, as Brazilians write dates: "13 – 19 de dezembro",
// "29 de novembro – 5 de dezembro", across a new year with the years.
function dayRange({ start, end }: Range, culture?: string, local: DateLocalizer = agendaLocalizer): string {
  const sameYear = start.getFullYear() === end.getFullYear();
  const sameMonth = sameYear && start.getMonth() === end.getMonth();
  const first = sameMonth ? 'd' : sameYear ? "d 'de' MMMM" : "d 'de' MMMM 'de' yyyy";
  const last = sameYear ? "d 'de' MMMM" : "d 'de' MMMM 'de' yyyy";
  return `${local.format(start, first, culture)} – ${local.format(end, last, culture)}`;
}

export const AGENDA_FORMATS: Formats = {
  monthHeaderFormat: "MMMM 'de' yyyy",
  dayHeaderFormat: "cccc, d 'de' MMM'.'",
  dayRangeHeaderFormat: dayRange,
  dayFormat: 'EEEEEE dd/MM',
  agendaDateFormat: "EEEEEE, d 'de' MMM'.'",
};

// Brazilian Portuguese names, weeks from Sunday.
export const agendaLocalizer = dateFnsLocalizer({
  format,
  parse,
  startOfWeek: (date: Date) => startOfWeek(date, { weekStartsOn: 0 }),
  getDay,
  locales: { [CALENDAR_CULTURE]: ptBR },
});
