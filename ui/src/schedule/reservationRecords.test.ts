import { describe, expect, it } from 'vitest';
import { pendingFromSurgery, reservationBody } from './reservationRecords';
import type { PendingReservation } from '@/surgeries/SurgeriesDatabase';

const stored = {
  id: 12,
  name: 'Artroscopia',
  description: 'Joelho',
  startDate: '2024-05-10T12:00:00.000Z',
  endDate: '2024-05-10T14:00:00.000Z',
  notifyAt: '2024-05-10T10:30:00.000Z',
  mainDoctor: 'Dr. Lima',
  medicalTeam: ['Ana'],
  surgeryType: { id: 2, name: 'Urgência' },
  medicalSpecialty: { id: 3, label: 'Ortopedia' },
  location: { id: 5, name: 'Sala 1', department: { id: 1, name: 'Norte' } },
  kits: [
    { id: 4, name: 'Kit A' },
    { id: 9, name: 'Kit B' },
  ],
  kitsReleased: true,
  isChecked: true,
  isCancelled: false,
  startedAt: null,
  endedAt: null,
  createdAt: '2024-05-01T10:00:00.000Z',
  updatedAt: '2024-05-02T10:00:00.000Z',
};

describe('a change read from the backend', () => {
  it('holds the ids the drop-downs use, dates as dates and the kit ids', () => {
    const pending = pendingFromSurgery(stored);
    expect(pending).toMatchObject({
      surgeryType: '2',
      medicalSpecialty: '3',
      department: '1',
      location: '5',
      kits: [4, 9],
      startDate: new Date('2024-05-10T12:00:00.000Z'),
      notifyAt: new Date('2024-05-10T10:30:00.000Z'),
      kitsReleased: true,
    });
    expect(pending).not.toHaveProperty('id');
  });

  it('has no reminder when the surgery has none', () => {
    expect(pendingFromSurgery({ ...stored, notifyAt: null })).not.toHaveProperty('notifyAt');
  });
});

describe('the reservation body', () => {
  const pending: PendingReservation = {
    ...(pendingFromSurgery(stored) as PendingReservation),
    id: 'surgery-12',
    new: 0,
    timeToNotify: new Date(2024, 0, 1, 1, 30),
  };

  it('sends only the fields the wizard edits, dates as UTC text and the chosen kits', () => {
    expect(reservationBody(pending, [4, '9'])).toEqual({
      name: 'Artroscopia',
      description: 'Joelho',
      startDate: '2024-05-10T12:00:00.000Z',
      endDate: '2024-05-10T14:00:00.000Z',
      notifyAt: '2024-05-10T10:30:00.000Z',
      surgeryType: '2',
      medicalSpecialty: '3',
      department: '1',
      location: '5',
      mainDoctor: 'Dr. Lima',
      medicalTeam: ['Ana'],
      kits: [4, 9],
    });
  });

  it.each(['id', 'new', 'timeToNotify', 'kitsReleased', 'isChecked', 'isCancelled', 'startedAt', 'endedAt', 'createdAt', 'updatedAt'])(
    'never carries %s',
    (field) => {
      expect(reservationBody(pending, [4])).not.toHaveProperty(field);
    },
  );
});
