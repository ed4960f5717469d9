import { dateFnsLocalizer, type Messages } from 'react-big-calendar';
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

// Brazilian Portuguese names, weeks from Sunday.
export const agendaLocalizer = dateFnsLocalizer({
  format,
  parse,
  startOfWeek: (date: Date) => startOfWeek(date, { weekStartsOn: 0 }),
  getDay,
  locales: { [CALENDAR_CULTURE]: ptBR },
});
