import { formatDate } from '@/lib/formatDate';
import type { StoredNotification } from './NotificationDatabase';
import type { KitLogRecord, SurgeryRecord } from './records';

export const REMINDER_TITLE = 'Lembrete de Cirurgia';
export const KIT_CHANGE_TITLE = 'Alteração de Localidade';

export function reminderNotification(surgery: SurgeryRecord, now: Date): StoredNotification {
  return {
    // A moved reminder time is a new reminder.
    id: `surgery.${surgery.id}.${surgery.notifyAt}`,
    title: REMINDER_TITLE,
    description: `${surgery.name} irá iniciar às ${formatDate(surgery.startDate, 'HH:mm')}`,
    redirect: `/schedule/${surgery.id}?date=${formatDate(surgery.startDate, 'yyyy-MM-dd')}`,
    read: 0,
    createdAt: now,
    ...colorOf(surgery.surgeryType?.color),
  };
}

// An entry whose save changed nothing (no new data, or neither a location nor a status in it)
// moved no kit, so it is not announced.
export function kitChangeNotification(entry: KitLogRecord): StoredNotification | undefined {
  const target = entry.newData?.location?.name || entry.newData?.status?.label;
  if (!target) return undefined;
  return {
    id: `log.${entry.id}`,
    title: KIT_CHANGE_TITLE,
    description: `${entry.kit?.name ?? ''} transferido para ${target}`,
    read: 0,
    createdAt: new Date(entry.createdAt),
    ...colorOf(entry.kitLogType?.color),
  };
}

function colorOf(color: string | null | undefined): { color?: string } {
  return color ? { color } : {};
}
