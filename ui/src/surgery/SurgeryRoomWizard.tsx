import { useNavigate, useParams } from 'react-router';
import { Button } from '@/components/Button';
import { NoticeBox } from '@/kits/NoticeBox';
import { formatDate } from '@/lib/formatDate';
import { StepFrame } from '@/wizard/StepFrame';
import { RoomEntryStep } from './RoomEntryStep';
import { RoomInspectStep } from './RoomInspectStep';
import { RoomSelectStep } from './RoomSelectStep';
import { RoomUnusedStep } from './RoomUnusedStep';
import { StartSurgeryDialog } from './StartSurgeryDialog';
import { useSurgery } from '@/movement/useSurgery';

// Each kit comes with its items and weights for the weighing, and with its place and status, so a kit
// scanned in again after a reload is not moved twice.
export const ROOM_POPULATE = 'kits,kits.photo,kits.kitItems,kits.kitItems.photo,kits.status,kits.location,surgeryType,location';

function Blocked({ children }: { children: string }) {
  const navigate = useNavigate();
  return (
    <NoticeBox tone="error">
      <p>{children}</p>
      <Button variant="secondary" className="self-start" onClick={() => navigate('/surgery-room')}>
        Voltar
      </Button>
    </NoticeBox>
  );
}

export function SurgeryRoomWizard() {
  const { id } = useParams();
  const { surgery, failed, reload, replace } = useSurgery(id, ROOM_POPULATE);

  if (failed) return <Blocked>Não foi possível carregar a cirurgia. Tente novamente.</Blocked>;
  if (!surgery) return null;
  if (surgery.isCancelled) return <Blocked>Esta cirurgia foi cancelada.</Blocked>;
  if (surgery.endedAt)
    return <Blocked>{`Esta cirurgia foi finalizada em ${formatDate(surgery.endedAt, "dd/MM/yyyy 'às' HH:mm")}.`}</Blocked>;
  if (!surgery.startedAt) {
    if (!surgery.isChecked) return <Blocked>Os kits desta cirurgia ainda não foram confirmados pelo centro cirúrgico.</Blocked>;
    return <StartSurgeryDialog surgery={surgery} populate={ROOM_POPULATE} onStarted={replace} />;
  }
  return (
    <StepFrame>
      <RoomEntryStep surgery={surgery} onEntered={reload} />
      <RoomSelectStep surgery={surgery} />
      <RoomInspectStep surgery={surgery} />
      <RoomUnusedStep surgery={surgery} reload={reload} />
    </StepFrame>
  );
}
