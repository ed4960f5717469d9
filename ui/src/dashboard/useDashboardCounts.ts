import { useMemo, useRef, useState } from 'react';
import { getRecords } from '@/lib/backend';
import { averageSurgeryTime, type EndedSurgery } from './averageSurgeryTime';
import { countRecords } from './countRecords';
import { AVERAGE_TIME_PARAMS, countReads, type CountKey } from './dashboardReads';
import { dayTimePoints } from './timePoints';

// A figure is undefined until its read has answered; a failed read leaves it so.
export type DashboardCounts = Partial<Record<CountKey, number>> & { surgeryAvarageTime?: string };

type CountOperations = {
  [K in CountKey as `fetch${Capitalize<K>}`]: () => Promise<void>;
} & { fetchSurgeryAvarageTime: () => Promise<void> };

export async function readAverageSurgeryTime(): Promise<string> {
  const reply = await getRecords<EndedSurgery>({ entity: 'surgeries', params: AVERAGE_TIME_PARAMS });
  return averageSurgeryTime(reply?.data ?? []);
}

function capitalised<K extends string>(key: K): Capitalize<K> {
  return (key.charAt(0).toUpperCase() + key.slice(1)) as Capitalize<K>;
}

export function useDashboardCounts(): CountOperations & { takeTimePoints: () => void; values: DashboardCounts } {
  const [values, setValues] = useState<DashboardCounts>({});
  // The day's bounds are those of the moment the screen was first drawn, or of a new reading.
  const time = useRef(dayTimePoints(new Date()));

  const operations = useMemo(() => {
    const store = (update: DashboardCounts) => setValues((current) => ({ ...current, ...update }));
    const counts = Object.fromEntries(
      countReads(time.current).map(({ key }, index) => [
        `fetch${capitalised(key)}`,
        async () => {
          const { entity, filters } = countReads(time.current)[index];
          store({ [key]: await countRecords(filters, entity) });
        },
      ]),
    ) as Omit<CountOperations, 'fetchSurgeryAvarageTime'>;
    return {
      ...counts,
      fetchSurgeryAvarageTime: async () => store({ surgeryAvarageTime: await readAverageSurgeryTime() }),
      takeTimePoints: () => {
        time.current = dayTimePoints(new Date());
      },
    };
  }, []);

  return { ...operations, values };
}
