import { useMemo } from 'react';
import { startOfDay } from 'date-fns';
import { useLiveQuery } from 'dexie-react-hooks';
import { SurgeryCard } from '@/kits/SurgeryCard';
import { surgeriesDb } from '@/schedule';
import { dateWindow, readSurgeryList } from '@/surgery/surgeryReads';
import { useSurgeryList } from '@/surgery/useSurgeryList';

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
  return readSurgeryList(filters);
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

  return (
    <div className="flex flex-col gap-6">
      <h2 className="text-xl font-semibold">Cirurgias Disponíveis</h2>
      {available.loaded && available.surgeries.length === 0 ? (
        <p className="text-slate-500">Não existem cirurgias disponíveis para saída de estoque.</p>
      ) : (
        <div className="grid grid-cols-3 gap-4" data-testid="surgeries-available">
          {available.surgeries.map((surgery) => (
            <SurgeryCard key={surgery.id} surgery={surgery} url={`/output/${surgery.id}`} isChecked={surgery.isChecked === true} />
          ))}
        </div>
      )}
      <h2 className="text-xl font-semibold">Cirurgias Liberadas</h2>
      {released.surgeries.length === 0 ? (
        <p className="text-slate-500">Nenhuma saída de estoque registrada hoje.</p>
      ) : (
        <div className="flex flex-col gap-3" data-testid="surgeries-released">
          {released.surgeries.map((surgery) => (
            <SurgeryCard key={surgery.id} surgery={surgery} isList notClickable isChecked={surgery.kitsReleased === true} />
          ))}
        </div>
      )}
    </div>
  );
}
