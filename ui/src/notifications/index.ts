export { NotificationPoller } from './NotificationPoller';
export { NotificationsPopover } from './NotificationsPopover';
export { addNotification } from './addNotification';
export { NotificationDatabase, notificationDb, type StoredNotification } from './NotificationDatabase';
export { fetchKitLogType } from '@/kits/reads';
