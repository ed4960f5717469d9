import { useState, type ReactNode } from 'react';
import { Link } from 'react-router';
import { CalendarX, Clock, Ellipsis, FilePen } from 'lucide-react';
import { Badge } from '@/components/Badge';
import { Button } from '@/components/Button';
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuGroup,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuTrigger,
} from '@/components/DropdownMenu';
import { cn } from '@/lib/cn';
import { mediaUrl, PLACEHOLDER_IMAGE } from '@/lib/mediaUrl';
import { SurgeryCancelDialog } from '@/kits/SurgeryCancelDialog';
import type { SurgeryCardRecord } from './surgeryCardRecord';
import { surgeryDateText, surgeryTiming, TIMING_COLOURS } from './surgeryTiming';

export type SurgeryCardProps = {
  surgery: SurgeryCardRecord;
  url?: string;
  isChecked?: boolean;
  notClickable?: boolean;
  isList?: boolean;
};

export function SurgeryCard({ surgery, url, isChecked = false, notClickable = false, isList = false }: SurgeryCardProps) {
  const cancelled = surgery.isCancelled === true;
  const timing = surgeryTiming(surgery, new Date());
  const image = mediaUrl(surgery.surgeryType?.photo, 'thumbnail')?.url ?? PLACEHOLDER_IMAGE;
  const frame = cn(
    'flex overflow-hidden rounded-lg border border-slate-200 bg-white shadow-sm',
    isList ? 'flex-row' : 'flex-col',
    isChecked && !cancelled && 'border-green-300 bg-green-50',
    cancelled && 'pointer-events-none opacity-70',
  );

  // The photo is no higher than a quarter of the screen: in a wide column a large photo pushed the
  // details below the screen's edge.
  const body = (
    <>
      <img
        src={image}
        alt={surgery.surgeryType?.name ?? ''}
        className={cn('object-cover', isList ? 'aspect-square h-32 shrink-0' : 'aspect-[1.25] max-h-[25vh] w-full')}
      />
      <div className="flex flex-1 flex-col gap-2 p-3">
        <div className="flex items-start gap-2">
          <div className="flex-1">
            <p className="flex items-center gap-2 font-semibold">
              <span className="h-3 w-3 shrink-0" style={{ backgroundColor: surgery.surgeryType?.color ?? undefined }} />
              {surgery.name}
            </p>
            <p className="text-sm text-slate-500">{surgery.surgeryType?.name}</p>
          </div>
          {surgery.startedAt ? null : <SurgeryOptions surgeryId={surgery.id} />}
        </div>
        <dl className={cn('grid gap-x-4 gap-y-1 text-sm', isList ? 'grid-cols-2 text-xs' : 'grid-cols-1')}>
          <Detail label="Data: ">{surgeryDateText(surgery.startDate, surgery.endDate)}</Detail>
          <Detail label="Local: ">{surgery.location?.department?.name}</Detail>
          <Detail label="Sala: ">{surgery.location?.name}</Detail>
          <Detail label="Especialidade: ">{surgery.medicalSpecialty?.label}</Detail>
          <Detail label="Médico: ">{surgery.mainDoctor}</Detail>
          <Detail label="Qtd. de Kits: ">{surgery.kitsCount}</Detail>
        </dl>
        <div className="mt-auto flex items-center justify-end gap-2">
          {cancelled ? (
            <Badge variant="destructive">Cirurgia Cancelada</Badge>
          ) : (
            <>
              <span className={cn('text-xs italic', TIMING_COLOURS[timing.tone])} data-testid="surgery-timing">
                {timing.text}
              </span>
              <Clock className={cn('h-4 w-4', TIMING_COLOURS[timing.tone])} aria-hidden="true" />
            </>
          )}
        </div>
      </div>
    </>
  );

  if (notClickable || !url) {
    return (
      <div className={frame} data-testid="surgery-card">
        {body}
      </div>
    );
  }
  return (
    <Link to={url} className={cn(frame, 'hover:shadow-md')} data-testid="surgery-card">
      {body}
    </Link>
  );
}

function Detail({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div>
      <dt className="inline font-bold">{label}</dt>
      <dd className="inline">{children}</dd>
    </div>
  );
}

// Lives inside the card's link: its clicks, also those from the portalled menu and dialog, stop here.
function SurgeryOptions({ surgeryId }: { surgeryId: number }) {
  const [cancelOpenings, setCancelOpenings] = useState(0);
  return (
    <span onClick={(event) => event.stopPropagation()} className="pointer-events-auto">
      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <Button
            variant="ghost"
            size="icon"
            aria-label="Opções"
            className="h-10 w-10 text-slate-500"
            onClick={(event) => event.preventDefault()}
          >
            <Ellipsis className="h-5 w-5" />
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="end">
          <DropdownMenuGroup>
            <DropdownMenuLabel>Opções</DropdownMenuLabel>
            <DropdownMenuItem asChild>
              <Link to={`/schedule/edit/${surgeryId}`}>
                <FilePen className="mr-2 h-4 w-4" />
                Reagendar
              </Link>
            </DropdownMenuItem>
            <DropdownMenuItem
              className="text-red-600 focus:bg-red-50 focus:text-red-700"
              onSelect={() => setCancelOpenings((count) => count + 1)}
            >
              <CalendarX className="mr-2 h-4 w-4" />
              Cancelar
            </DropdownMenuItem>
          </DropdownMenuGroup>
        </DropdownMenuContent>
      </DropdownMenu>
      {cancelOpenings > 0 ? <SurgeryCancelDialog key={cancelOpenings} surgeryId={surgeryId} open /> : null}
    </span>
  );
}
