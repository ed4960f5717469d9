import { useCallback, useState } from 'react';
import { getRecords } from '@/lib/backend';
import { IN_PROGRESS_PARAMS } from './dashboardReads';
import { inProgressRow, type InProgressRow, type InProgressSurgeryRecord } from './inProgressRows';

export async function readInProgressSurgeries(): Promise<InProgressRow[]> {
  const reply = await getRecords<InProgressSurgeryRecord>({ entity: 'surgeries', params: IN_PROGRESS_PARAMS });
  return (reply?.data ?? []).map((record) => inProgressRow(record, new Date()));
}

export function useInProgressSurgeries() {
  const [inProgressSurgeries, setInProgressSurgeries] = useState<InProgressRow[] | undefined>(undefined);
  const fetchInProgressSurgeries = useCallback(async () => {
    setInProgressSurgeries(await readInProgressSurgeries());
  }, []);
  return { fetchInProgressSurgeries, inProgressSurgeries };
}
