import { render, screen, within } from '@testing-library/react';
import { startOfDay } from 'date-fns';
import { MemoryRouter } from 'react-router';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { dateWindow } from '@/movement/surgeryReads';
import { defaultKioskSettings, saveKioskSettings } from '@/session/kioskSettings';
import { SurgeryCentreList } from './SurgeryCentreList';
import { SurgeryRoomList } from './SurgeryRoomList';

const invoke = vi.hoisted(() => vi.fn());
vi.mock('@/lib/invoke', () => ({ invoke }));

// Each read gets a surgery of its own, named after the read, so that a section's cards tell which
// query filled it.
const queries: URLSearchParams[] = [];
const surgeryOf = (read: number, fields: Record<string, unknown> = {}) => ({
  id: read,
  name: `Cirurgia ${read}`,
  startDate: new Date(Date.now() + 3_600_000).toISOString(),
  location: { id: 5, name: 'Sala 1', department: { id: 2, name: 'Centro Norte' } },
  ...fields,
});
let reply: (read: number) => Record<string, unknown>[];

beforeEach(() => {
  queries.length = 0;
  invoke.mockReset();
  invoke.mockImplementation(async (_command: string, { input }: { input: { entity: string; params: string } }) => {
    expect(input.entity).toBe('surgeries');
    queries.push(new URLSearchParams(input.params));
    return { data: reply(queries.length) };
  });
  reply = (read) => [surgeryOf(read)];
  saveKioskSettings({ ...defaultKioskSettings, department: '2', location: '5' });
});

function filtersOf(section: HTMLElement): Record<string, string> {
  const read = Number(/Cirurgia (\d+)/.exec(section.textContent ?? '')?.[1]);
  return Object.fromEntries(queries[read - 1]);
}

// What every surgery list read carries besides its own filters.
const alwaysSent = {
  'pagination[pageSize]': '100',
  'pagination[page]': '1',
  sort: 'startDate:asc',
  populate: 'medicalSpecialty,surgeryType,surgeryType.photo,location,location.department',
  'filters[isCancelled][$ne]': 'true',
};

describe('the surgery room list', () => {
  it.each([
    ['surgeries-in-progress', { 'filters[startedAt][$notNull]': 'true', 'filters[endedAt][$null]': 'true' }],
    ['surgeries-upcoming', { 'filters[startedAt][$null]': 'true', 'filters[isChecked][$eq]': 'true', ...dateWindow() }],
    ['surgeries-finished', { 'filters[endedAt][$gte]': startOfDay(new Date()).toISOString() }],
  ])('fills %s with the room surgeries its filters ask for', async (testId, filters) => {
    render(<SurgeryRoomList />, { wrapper: MemoryRouter });
    const section = await screen.findByTestId(testId);
    expect(filtersOf(section)).toEqual({
      ...alwaysSent,
      'filters[location][id]': '5',
      ...filters,
    });
  });
});

describe('the surgery centre list', () => {
  it("reads the department's released surgeries that have not started, and splits them by confirmation", async () => {
    reply = (read) => [surgeryOf(read), surgeryOf(read + 10, { name: 'Confirmada', isChecked: true })];
    render(<SurgeryCentreList />, { wrapper: MemoryRouter });
    const available = await screen.findByTestId('surgeries-available');
    expect(within(screen.getByTestId('surgeries-confirmed')).getByText('Confirmada')).toBeInTheDocument();
    expect(within(available).queryByText('Confirmada')).toBeNull();
    expect(filtersOf(available)).toEqual({
      ...alwaysSent,
      'filters[location][department][id]': '2',
      'filters[startedAt][$null]': 'true',
      'filters[kitsReleased][$eq]': 'true',
      ...dateWindow(),
    });
  });
});
