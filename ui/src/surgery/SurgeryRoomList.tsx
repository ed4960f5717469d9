import { startOfDay } from 'date-fns';
import { SurgeryCard } from '@/kits/SurgeryCard';
import { NoticeBox } from '@/kits/NoticeBox';
import { getKioskLocation } from '@/session/kioskSettings';
import type { SurgeryRecord } from '@/movement/types';
import { dateWindow, readSurgeryList } from '@/movement/surgeryReads';
import { ServerUnreachable } from '@/components/ServerUnreachable';
import { SURGERY_LIST_FAILED, useSurgeryList } from '@/movement/useSurgeryList';

const room = () => ({ 'filters[location][id]': String(getKioskLocation() ?? '') });

// Started and not ended, on whatever day: its kits are in the room until it is finished here.
const readInProgress = () => readSurgeryList({ ...room(), 'filters[startedAt][$notNull]': 'true', 'filters[endedAt][$null]': 'true' });
const readUpcoming = () =>
  readSurgeryList({ ...room(), 'filters[startedAt][$null]': 'true', 'filters[isChecked][$eq]': 'true', ...dateWindow() });
const readFinishedToday = () => readSurgeryList({ ...room(), 'filters[endedAt][$gte]': startOfDay(new Date()).toISOString() });

function Section({ title, surgeries, link, testId }: { title: string; surgeries: SurgeryRecord[]; link: boolean; testId: string }) {
  if (surgeries.length === 0) return null;
  return (
    <>
      <h2 className="text-xl font-semibold">{title}</h2>
      <div className={link ? 'grid grid-cols-3 gap-4' : 'flex flex-col gap-3'} data-testid={testId}>
        {surgeries.map((surgery) =>
          link ? (
            <SurgeryCard key={surgery.id} surgery={surgery} url={`/surgery-room/${surgery.id}`} />
          ) : (
            <SurgeryCard key={surgery.id} surgery={surgery} isList isChecked notClickable />
          ),
        )}
      </div>
    </>
  );
}

export function SurgeryRoomList() {
  const inProgress = useSurgeryList(readInProgress, 'in-progress');
  const upcoming = useSurgeryList(readUpcoming, 'upcoming');
  const finished = useSurgeryList(readFinishedToday, 'finished');
  const lists = [inProgress, upcoming, finished];
  const loaded = lists.every((list) => list.loaded);
  const failed = lists.filter((list) => list.failed);
  const none = lists.every((list) => list.surgeries.length === 0);

  return (
    <div className="flex flex-col gap-6">
      {failed.length > 0 ? <ServerUnreachable detail={SURGERY_LIST_FAILED} onRetry={() => failed.forEach((list) => list.retry())} /> : null}
      {/* A list that could not be read says nothing about the room: no "none" then. */}
      {loaded && none && failed.length === 0 ? <NoticeBox>Nenhuma cirurgia confirmada para esta sala.</NoticeBox> : null}
      <Section title="Cirurgias em Andamento" surgeries={inProgress.surgeries} link testId="surgeries-in-progress" />
      <Section title="Próximas Cirurgias" surgeries={upcoming.surgeries} link testId="surgeries-upcoming" />
      <Section title="Cirurgias Finalizadas" surgeries={finished.surgeries} link={false} testId="surgeries-finished" />
    </div>
  );
}
