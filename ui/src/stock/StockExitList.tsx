import { useEffect, useMemo, useState } from 'react';
import { startOfDay } from 'date-fns';
import { useLiveQuery } from 'dexie-react-hooks';
import { SurgeryCard } from '@/kits/SurgeryCard';
import { surgeriesDb } from '@/surgeries';
import { CARD_POPULATE, dateWindow, readSurgeryList } from '@/movement/surgeryReads';
import type { SurgeryRecord } from '@/movement/types';
import { ServerUnreachable } from '@/components/ServerUnreachable';
import { SURGERY_LIST_FAILED, useSurgeryList } from '@/movement/useSurgeryList';
import { cachedCleanAreas, releasePending } from './stockExit';

// The kits' place and status tell whether a released surgery's kits have all left.
const RELEASED_POPULATE = `${CARD_POPULATE},kits,kits.location,kits.status`;

function readAvailable() {
  return readSurgeryList({
    'filters[startedAt][$null]': 'true',
    'filters[kitsReleased][$ne]': 'true',
    'filters[isChecked][$ne]': 'true',
    ...dateWindow(),
  });
}

function readByIds(ids: number[]) {
  const filters: Record<string, string> = {};
  ids.forEach((id, index) => (filters[`filters[id][$in][${index}]`] = String(id)));
  return readSurgeryList(filters, RELEASED_POPULATE);
}

// The released surgeries whose kits have not all left lead back to their summary, to be finished.
// Nothing while it is being worked out.
function usePendingReleases(surgeries: SurgeryRecord[]): Set<number> | undefined {
  const [pending, setPending] = useState<Set<number>>();
  useEffect(() => {
    let current = true;
    setPending(undefined);
    const cleanAreaOf = cachedCleanAreas();
    void Promise.all(surgeries.map((surgery) => releasePending(surgery, cleanAreaOf))).then((flags) => {
      if (current) setPending(new Set(surgeries.filter((_, index) => flags[index]).map((surgery) => surgery.id)));
    });
    return () => {
      current = false;
    };
  }, [surgeries]);
  return pending;
}

export function StockExitList() {
  const available = useSurgeryList(readAvailable, 'available');
  const releasedToday = useLiveQuery(
    () => surgeriesDb.surgeries_release.where('kits_release_date').aboveOrEqual(startOfDay(new Date())).toArray(),
    [],
  );
  const releasedIds = useMemo(() => {
    const listed = new Set(available.surgeries.map((surgery) => surgery.id));
    return (releasedToday ?? []).map((record) => record.id).filter((id) => !listed.has(id));
  }, [available.surgeries, releasedToday]);
  const idsKey = available.loaded ? releasedIds.join(',') : '';
  const released = useSurgeryList(() => (idsKey ? readByIds(releasedIds) : Promise.resolve([])), idsKey);
  const pending = usePendingReleases(released.surgeries);

  return (
    <div className="flex flex-col gap-6">
      <h2 className="text-xl font-semibold">Cirurgias Disponíveis</h2>
      {available.failed ? (
        <ServerUnreachable detail={SURGERY_LIST_FAILED} onRetry={available.retry} />
      ) : available.loaded && available.surgeries.length === 0 ? (
        <p className="text-slate-500">Não existem cirurgias disponíveis para saída de estoque.</p>
      ) : (
        <div className="grid grid-cols-3 gap-4" data-testid="surgeries-available">
          {available.surgeries.map((surgery) => (
            <SurgeryCard key={surgery.id} surgery={surgery} url={`/output/${surgery.id}`} isChecked={surgery.isChecked === true} />
          ))}
        </div>
      )}
      <h2 className="text-xl font-semibold">Cirurgias Liberadas</h2>
      {released.failed ? (
        <ServerUnreachable detail={SURGERY_LIST_FAILED} onRetry={released.retry} />
      ) : released.surgeries.length === 0 ? (
        <p className="text-slate-500">Nenhuma saída de estoque registrada hoje.</p>
      ) : (
        <div className="flex flex-col gap-3" data-testid="surgeries-released">
          {released.surgeries.map((surgery) => {
            const open = pending?.has(surgery.id) === true;
            return (
              <div key={surgery.id} data-release={pending === undefined ? 'checking' : open ? 'pending' : 'done'}>
                <SurgeryCard
                  surgery={surgery}
                  isList
                  url={open ? `/output/${surgery.id}/step-2` : undefined}
                  notClickable={!open}
                  isChecked={surgery.kitsReleased === true}
                />
              </div>
            );
          })}
        </div>
      )}
    </div>
  );
}
