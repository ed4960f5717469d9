import Dexie, { type Table } from 'dexie';

export type StoredNotification = {
  id: string;
  title: string;
  description: string;
  redirect?: string;
  read: 0 | 1;
  createdAt: Date;
  color?: string;
};

export class NotificationDatabase extends Dexie {
  notifications!: Table<StoredNotification, string>;

  constructor() {
    super('NotificationDatabase');
    this.version(1).stores({ notifications: 'id, title, description, redirect, read, createdAt' });
  }

  async clearDatabase(): Promise<void> {
    await this.notifications.clear();
    if (!this.isOpen()) await this.open();
  }
}

export const notificationDb = new NotificationDatabase();
