import type { ReactNode } from 'react';
import { Bell, CalendarCheck, CalendarClock, ClipboardList, Hospital, House, ShieldPlus, Stethoscope } from 'lucide-react';
import { Tag } from 'primereact/tag';
import { cn } from '@/lib/cn';
import { asDate } from './toCalendarEvent';
import { dateRangeParts, noticeText } from './surgeryTexts';
import type { NamedRecord, SurgeryEvent, SurgeryLocation } from './types';

function recordOf<T extends NamedRecord>(value: unknown): T | undefined {
  return value && typeof value === 'object' ? (value as T) : undefined;
}

function DateRange({ start, end }: { start: Date; end?: Date | null }) {
  return (
    <span className="flex flex-wrap gap-1">
      {dateRangeParts(start, end).map((part, index) => (
        <span key={index} className={cn(part.bold && 'font-bold')}>
          {part.text}
        </span>
      ))}
    </span>
  );
}

function Line({ icon, children, wide }: { icon: ReactNode; children: ReactNode; wide?: boolean }) {
  return (
    <div className={cn('flex items-start gap-2', wide && 'col-span-2')}>
      <span className="mt-0.5 shrink-0 text-slate-500">{icon}</span>
      <div className="flex flex-wrap gap-1">{children}</div>
    </div>
  );
}

function YesNo({ label, value }: { label: string; value?: boolean | null }) {
  return (
    <span className="flex items-center gap-2">
      <span className="font-bold">{label}</span>
      <Tag value={value ? 'Sim' : 'Não'} severity={value ? 'success' : 'danger'} />
    </span>
  );
}

export function SurgeryDetails({ event }: { event?: SurgeryEvent | null }) {
  if (!event?.start) return null;
  const { resource } = event;
  const location = recordOf<SurgeryLocation>(resource.location);
  const department = recordOf(resource.department) ?? recordOf(location?.department);
  const surgeryType = recordOf(resource.surgeryType);
  const startedAt = asDate(resource.startedAt);
  const notice = resource.isCancelled ? undefined : noticeText(resource.notifyAt, event.start);

  return (
    <div className="grid grid-cols-2 gap-4 text-slate-700">
      <Line icon={<CalendarClock size={20} />} wide>
        <span className="font-bold">Agendamento:</span>
        <DateRange start={event.start} end={event.end} />
      </Line>
      {startedAt ? (
        <Line icon={<CalendarCheck size={20} />} wide>
          <span className="font-bold">Realização:</span>
          <DateRange start={startedAt} end={asDate(resource.endedAt)} />
        </Line>
      ) : null}
      <Line icon={<Hospital size={20} />}>{department?.name}</Line>
      <Line icon={<House size={20} />}>{location?.name}</Line>
      <Line icon={<ClipboardList size={20} />}>{surgeryType?.name}</Line>
      <Line icon={<Stethoscope size={20} />}>{resource.mainDoctor}</Line>
      <Line icon={<ShieldPlus size={20} />} wide>
        <span className="font-bold">Equipe Médica:</span>
        <span>{(resource.medicalTeam ?? []).join(' | ')}</span>
      </Line>
      <p className="col-span-2 text-lg">{resource.description}</p>
      <div className="col-span-2 flex flex-wrap items-center justify-between gap-3 text-sm">
        <YesNo label="Verificada" value={resource.isChecked} />
        <YesNo label="Kits Liberados" value={resource.kitsReleased} />
        {resource.isCancelled ? (
          <span className="flex items-center gap-2">
            <Tag value="Cirurgia Cancelada" severity="danger" />
            <span className="text-sm">{resource.cancellationReason}</span>
          </span>
        ) : null}
        {notice ? (
          <span className="flex items-center gap-2">
            <Bell size={16} />
            {notice}
          </span>
        ) : null}
      </div>
    </div>
  );
}
