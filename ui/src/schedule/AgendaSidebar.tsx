import { useDateParam } from './agendaParams';
import { LocationsTreeFilter } from './LocationsTreeFilter';
import { MiniCalendar } from './MiniCalendar';

export function AgendaSidebar() {
  const [date, setDate] = useDateParam();
  return (
    <aside className="flex w-56 shrink-0 flex-col gap-4 overflow-y-auto">
      <MiniCalendar date={date} onChange={setDate} />
      <LocationsTreeFilter />
    </aside>
  );
}
