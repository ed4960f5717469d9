import { CalendarDays, Clock } from 'lucide-react';

export function accordionIcon(open: boolean, calendar = false) {
  const Icon = calendar ? CalendarDays : Clock;
  return <Icon aria-hidden size={25} strokeWidth={3} color={open ? '#2563eb' : '#64748b'} />;
}

export function recordCountText(n = 0): string {
  return `${n} registro${n > 1 ? 's' : ''}`;
}
