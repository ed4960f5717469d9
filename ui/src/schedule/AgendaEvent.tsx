import type { CSSProperties } from 'react';
import type { EventProps } from 'react-big-calendar';
import { ColorSquare } from './ColorSquare';
import type { NamedRecord, SurgeryEvent, SurgeryLocation } from '@/surgeries/types';

export function AgendaEvent({ event }: EventProps<SurgeryEvent>) {
  const surgeryType = event.resource.surgeryType as NamedRecord | undefined;
  return (
    <span className="flex items-center gap-1 truncate">
      <ColorSquare color={surgeryType?.color} size={12} className="shrink-0 rounded-sm" />
      <span className="truncate">{event.title}</span>
    </span>
  );
}

// Coloured by the department of the room; a cancelled surgery stays, faded.
export function eventStyle(event: SurgeryEvent): { style: CSSProperties } {
  const location = event.resource.location as SurgeryLocation | undefined;
  const color = location?.department?.color ?? undefined;
  return {
    style: {
      backgroundColor: color ?? 'transparent',
      color: color ? '#ffffff' : 'rgb(30 41 59)',
      opacity: event.resource.isCancelled ? 0.5 : 1,
    },
  };
}
