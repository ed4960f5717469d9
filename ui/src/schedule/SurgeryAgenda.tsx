import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useParams } from 'react-router';
import { Calendar } from 'react-big-calendar';
import { toast } from 'sonner';
import { invoke } from '@/lib/invoke';
import { getToken } from '@/session';
import { useDateParam, useLocationsParam } from './agendaParams';
import { viewRange, AGENDA_LENGTH_DAYS, type AgendaView } from './agendaRange';
import { AgendaEvent, eventStyle } from './AgendaEvent';
import { AgendaSidebar } from './AgendaSidebar';
import { AGENDA_FORMATS, agendaLocalizer, AGENDA_MESSAGES, CALENDAR_CULTURE } from './calendarTexts';
import { ServerUnreachable } from '@/components/ServerUnreachable';
import { fetchAgendaSurgeries } from './fetchAgendaSurgeries';
import { ReservationDialog } from './ReservationDialog';
import { toCalendarEvent } from '@/surgeries/toCalendarEvent';
import type { SurgeryEvent } from '@/surgeries/types';
import './agenda.css';

const VIEWS: AgendaView[] = ['month', 'week', 'day', 'agenda'];

const MORNING = 7;

// The time grids open at the earliest surgery shown, or early in the morning when there is none.
function firstStartOfDay(events: SurgeryEvent[], range: { start: Date; end: Date }): Date {
  const minutes = events
    .filter((event) => event.start && event.start >= range.start && event.start < range.end)
    .map((event) => event.start!.getHours() * 60 + event.start!.getMinutes());
  const first = minutes.length > 0 ? Math.min(...minutes) : MORNING * 60;
  return new Date(1970, 0, 1, Math.floor(first / 60), first % 60);
}

type Opened = { event: SurgeryEvent; serial: number; open: boolean };

export function SurgeryAgenda() {
  const { id } = useParams();
  const [date, setDate] = useDateParam();
  const [locationIds] = useLocationsParam();
  const [view, setView] = useState<AgendaView>('month');
  const [events, setEvents] = useState<SurgeryEvent[]>([]);
  const [opened, setOpened] = useState<Opened>();
  const [reads, setReads] = useState(0);
  const [readFailed, setReadFailed] = useState(false);
  const serial = useRef(0);
  const toOpen = useRef<string>();

  const range = useMemo(() => viewRange(view, date), [view, date]);
  const scrollToTime = useMemo(() => firstStartOfDay(events, range), [events, range]);
  const idsKey = locationIds.join(',');

  useEffect(() => {
    let live = true;
    fetchAgendaSurgeries(range, idsKey ? idsKey.split(',').map(Number) : []).then(
      (records) => {
        if (!live) return;
        setReadFailed(false);
        setEvents(records.map(toCalendarEvent));
      },
      (error) => {
        console.error(error);
        if (live) setReadFailed(true);
      },
    );
    return () => {
      live = false;
    };
  }, [range.start.getTime(), range.end.getTime(), idsKey, reads]); // eslint-disable-line react-hooks/exhaustive-deps

  const open = useCallback((event: SurgeryEvent) => {
    serial.current += 1;
    setOpened({ event, serial: serial.current, open: true });
  }, []);

  useEffect(() => {
    toOpen.current = id;
  }, [id]);

  // A linked surgery opens once, as soon as events are there.
  useEffect(() => {
    if (!toOpen.current || events.length === 0) return;
    const wanted = toOpen.current;
    toOpen.current = undefined;
    const event = events.find((candidate) => String(candidate.resource.id) === wanted);
    if (event) open(event);
  }, [events, id, open]);

  const handleDelete = async (surgeryId: string) => {
    try {
      await invoke('delete', { input: { entity: 'surgeries', id: surgeryId }, token: getToken() });
    } catch (error) {
      console.error(error);
      toast.error('Erro ao deletar reserva!');
      return;
    }
    toast.success('Reserva deletada com sucesso!');
    setReads((count) => count + 1);
    setOpened((current) => (current ? { ...current, open: false } : current));
  };

  return (
    <>
      {readFailed ? (
        <ServerUnreachable detail="As cirurgias deste período não puderam ser lidas." onRetry={() => setReads((count) => count + 1)} />
      ) : null}
      {/* On a short screen the agenda ends at the window's bottom, so a month's last week is in view. */}
      <div className="flex h-[50rem] gap-6 short:h-[max(24rem,calc(100vh-16.5rem))]">
        <AgendaSidebar />
        <div className="flex-1 overflow-auto">
          <Calendar<SurgeryEvent>
            // The time grids scroll only when drawn: a new earliest surgery draws them afresh.
            key={view === 'week' || view === 'day' ? `${view}-${scrollToTime.getTime()}` : view}
            localizer={agendaLocalizer}
            culture={CALENDAR_CULTURE}
            messages={AGENDA_MESSAGES}
            formats={AGENDA_FORMATS}
            date={date}
            onNavigate={(next) => setDate(next)}
            view={view}
            onView={(next) => setView(next as AgendaView)}
            views={VIEWS}
            step={30}
            length={AGENDA_LENGTH_DAYS}
            events={events}
            eventPropGetter={eventStyle}
            components={{ event: AgendaEvent }}
            onSelectEvent={open}
            scrollToTime={scrollToTime}
            style={{ height: '100%' }}
          />
        </div>
        {opened ? <ReservationDialog key={opened.serial} opened={opened.open} event={opened.event} handleDelete={handleDelete} /> : null}
      </div>
    </>
  );
}
