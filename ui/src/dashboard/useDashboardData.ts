import { useCallback, useEffect, useRef, useState } from 'react';
import { useDashboardCounts } from './useDashboardCounts';
import { useInProgressSurgeries } from './useInProgressSurgeries';

// What each read shows, to name the ones that failed.
export const READ_LABELS = {
  fetchTotalKits: 'Estoque / Arsenal',
  fetchAvailableKits: 'Disponíveis no Estoque',
  fetchUsedKits: 'Kits Utilizados',
  fetchSterilizationKits: 'Em Processo',
  fetchWaitingSterilizationKits: 'Aguardando Esterilização',
  fetchSurgeriesToday: 'Cirurgias previstas no dia',
  fetchSurgeriesFinishedToday: 'Cirurgias Realizadas',
  fetchTotalRooms: 'Salas cirúrgicas cadastradas',
  fetchSurgeryAvarageTime: 'Tempo Médio de Cirurgia',
  fetchInProgressSurgeries: 'Cirurgias em Andamento',
} as const;

type ReadName = keyof typeof READ_LABELS;

// The reads go one after another, in this order. A failed read is noted and the next one still
// runs, so the screen always ends with every figure it could read and the names of the others.
export function useDashboardData() {
  const counts = useDashboardCounts();
  const progress = useInProgressSurgeries();
  // Loading from the first draw, so the screen never flashes its starting values.
  const [isLoading, setIsLoading] = useState(true);
  const [failed, setFailed] = useState<string[]>([]);
  const operations = useRef<Record<ReadName, () => Promise<void>>>(null!);
  operations.current = { ...counts, fetchInProgressSurgeries: progress.fetchInProgressSurgeries };
  const takeTimePoints = useRef(counts.takeTimePoints);
  const run = useRef(0);

  const readAll = useCallback(async (again = false) => {
    const thisRun = ++run.current;
    // Reading again is reading anew: today and now are taken afresh.
    if (again) takeTimePoints.current();
    setIsLoading(true);
    const failures: string[] = [];
    for (const name of Object.keys(READ_LABELS) as ReadName[]) {
      try {
        await operations.current[name]();
      } catch (error) {
        console.error(`Dashboard read ${name} failed:`, error);
        failures.push(READ_LABELS[name]);
      }
      if (run.current !== thisRun) return;
    }
    setFailed(failures);
    setIsLoading(false);
  }, []);

  useEffect(() => {
    void readAll();
    // Leaving the screen drops the rest of the sequence.
    return () => {
      // run counts read sequences, it points to no element: the cleanup must see its latest value.
      // eslint-disable-next-line react-hooks/exhaustive-deps
      run.current++;
    };
  }, [readAll]);

  const retry = useCallback(() => readAll(true), [readAll]);
  return { isLoading, failed, retry, ...counts.values, inProgressSurgeries: progress.inProgressSurgeries };
}
