import { KitLocation, KitStatus } from '@/kits';
import type { QueryPair } from './countRecords';
import type { TimePoints } from './timePoints';

export type CountKey =
  | 'totalKits'
  | 'availableKits'
  | 'usedKits'
  | 'sterilizationKits'
  | 'waitingSterilizationKits'
  | 'surgeriesToday'
  | 'surgeriesFinishedToday'
  | 'totalRooms';

export type CountRead = { key: CountKey; entity: string; filters: QueryPair[] };

// A record touches today when its first field or its second lies between the day's bounds.
function touchesToday(first: string, second: string, { startOfToday, endOfToday }: TimePoints): QueryPair[] {
  return [
    [`filters[$or][0]${first}[$gte]`, startOfToday],
    [`filters[$or][0]${first}[$lte]`, endOfToday],
    [`filters[$or][1]${second}[$gte]`, startOfToday],
    [`filters[$or][1]${second}[$lte]`, endOfToday],
  ];
}

// The eight counts, in the order the screen reads them.
export function countReads(time: TimePoints): CountRead[] {
  return [
    { key: 'totalKits', entity: 'kits', filters: [] },
    {
      key: 'availableKits',
      entity: 'kits',
      filters: [
        ['filters[$or][0][status][$eq]', String(KitStatus.Available)],
        ['filters[$or][1][status][$null]', 'true'],
      ],
    },
    { key: 'usedKits', entity: 'kits', filters: touchesToday('[surgeries][startDate]', '[surgeries][endDate]', time) },
    { key: 'sterilizationKits', entity: 'kits', filters: [['filters[status][$eq]', String(KitStatus.Sterilization)]] },
    {
      key: 'waitingSterilizationKits',
      entity: 'kits',
      filters: [
        ['filters[status][$eq]', String(KitStatus.Initial)],
        ['filters[location][$in][0]', String(KitLocation.Inspection)],
        ['filters[location][$in][1]', String(KitLocation.Cleaning)],
      ],
    },
    { key: 'surgeriesToday', entity: 'surgeries', filters: touchesToday('[startDate]', '[endDate]', time) },
    {
      key: 'surgeriesFinishedToday',
      entity: 'surgeries',
      filters: [
        ['filters[startDate][$gte]', time.startOfToday],
        ['filters[endedAt][$lte]', time.now],
      ],
    },
    { key: 'totalRooms', entity: 'locations', filters: [['filters[module_role][is_surgery_room][$eq]', 'true']] },
  ];
}

// The latest ended surgeries that also carry their real start: the average runs from that start.
export const AVERAGE_TIME_PARAMS = new URLSearchParams([
  ['filters[endedAt][$notNull]', 'true'],
  ['filters[startedAt][$notNull]', 'true'],
  ['sort[0]', 'endedAt:desc'],
  ['pagination[pageSize]', '100'],
]).toString();

// Started in the room, not ended and not cancelled; a flag never written counts as not cancelled.
export const IN_PROGRESS_PARAMS = new URLSearchParams([
  ['filters[startedAt][$notNull]', 'true'],
  ['filters[endedAt][$null]', 'true'],
  ['filters[$or][0][isCancelled][$eq]', 'false'],
  ['filters[$or][1][isCancelled][$null]', 'true'],
  ['populate', 'surgeryType,medicalSpecialty,location,location.department,kits'],
]).toString();
