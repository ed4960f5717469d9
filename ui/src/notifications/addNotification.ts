import { toast } from 'sonner';
import { notificationDb, type StoredNotification } from './NotificationDatabase';

export type Navigate = (path: string) => void;

// The id is the dedupe key: the same reminder or kit change found by several polls is stored and toasted once.
export async function addNotification(notification: StoredNotification, navigate?: Navigate): Promise<boolean> {
  const known = await notificationDb.notifications.get(notification.id);
  if (known) return false;
  try {
    await notificationDb.notifications.add(notification);
  } catch (error) {
    // Another poll stored the same id between our look-up and our add.
    if (error instanceof Error && error.name === 'ConstraintError') return false;
    throw error;
  }
  const redirect = notification.redirect;
  toast.info(notification.description, {
    duration: 5000,
    action: redirect ? { label: 'Detalhes', onClick: () => (navigate ? navigate(redirect) : window.location.assign(redirect)) } : undefined,
  });
  return true;
}
