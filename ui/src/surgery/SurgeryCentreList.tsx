import { SurgeryCard } from '@/kits/SurgeryCard';
import { NoticeBox } from '@/kits/NoticeBox';
import { getKioskSettings } from '@/session/kioskSettings';
import { dateWindow, readSurgeryList } from '@/movement/surgeryReads';
import { ServerUnreachable } from '@/components/ServerUnreachable';
import { SURGERY_LIST_FAILED, useSurgeryList } from '@/movement/useSurgeryList';

function readReleased() {
  return readSurgeryList({
    'filters[location][department][id]': String(getKioskSettings().department ?? ''),
    'filters[startedAt][$null]': 'true',
    'filters[kitsReleased][$eq]': 'true',
    ...dateWindow(),
  });
}

// A confirmed surgery stays here until the room starts it, whatever day it was confirmed on,
// so its kits can still be sent on.
export function SurgeryCentreList() {
  const { surgeries, loaded, failed, retry } = useSurgeryList(readReleased, 'released');
  const available = surgeries.filter((surgery) => !surgery.isChecked);
  const confirmed = surgeries.filter((surgery) => surgery.isChecked);

  if (!loaded) return null;
  if (failed) return <ServerUnreachable detail={SURGERY_LIST_FAILED} onRetry={retry} />;
  if (available.length === 0 && confirmed.length === 0) {
    return <NoticeBox>Ainda não existem cirurgias disponíveis para este centro cirúrgico.</NoticeBox>;
  }
  return (
    <div className="flex flex-col gap-6">
      {available.length > 0 ? (
        <>
          <h2 className="text-xl font-semibold">Cirurgias Disponíveis</h2>
          <div className="grid grid-cols-3 gap-4" data-testid="surgeries-available">
            {available.map((surgery) => (
              <SurgeryCard
                key={surgery.id}
                surgery={surgery}
                url={`/surgery-center/${surgery.id}`}
                isChecked={surgery.isChecked === true}
              />
            ))}
          </div>
        </>
      ) : null}
      {confirmed.length > 0 ? (
        <>
          <h2 className="text-xl font-semibold">Cirurgias Confirmadas</h2>
          <div className="flex flex-col gap-3" data-testid="surgeries-confirmed">
            {confirmed.map((surgery) => (
              <SurgeryCard key={surgery.id} surgery={surgery} url={`/surgery-center/${surgery.id}/step-2`} isChecked isList />
            ))}
          </div>
        </>
      ) : null}
    </div>
  );
}
