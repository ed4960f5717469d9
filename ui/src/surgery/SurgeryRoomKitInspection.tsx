import { useState } from 'react';
import { useNavigate, useParams } from 'react-router';
import { Button } from '@/components/Button';
import { NoticeBox } from '@/kits/NoticeBox';
import { readStoredJson } from '@/session/storage';
import { WeighingInspection } from '@/kitInspection';
import { INSPECTION_KIT_KEY, markKitWeighed, readRoomFlow, roomFlowSurgeryId } from './roomFlow';

// Used kits are weighed with a looser tolerance than at the inspection: they come back from surgery.
export const ROOM_WEIGHT_TOLERANCE = 1;

function storedKitId(): string | undefined {
  const kit = readStoredJson(INSPECTION_KIT_KEY);
  return kit && typeof kit === 'object' && 'id' in kit ? String(kit.id) : undefined;
}

// Weighs the kit stored for inspection, only when it is the kit this address names and one chosen for the surgery.
export function SurgeryRoomKitInspection() {
  const { id } = useParams();
  const navigate = useNavigate();
  const [surgeryId] = useState(roomFlowSurgeryId);
  const [matches] = useState(() => {
    const kitId = storedKitId();
    return kitId !== undefined && kitId === id && readRoomFlow(surgeryId).selected.some((kit) => String(kit.id) === id);
  });
  const backTo = surgeryId ? `/surgery-room/${surgeryId}/step-3` : '/surgery-room';

  if (!matches) {
    return (
      <NoticeBox tone="error">
        <p>Este não é o kit em inspeção nesta sala. Leia o QR Code do kit novamente.</p>
        <Button variant="secondary" className="self-start" onClick={() => navigate(backTo)}>
          Voltar
        </Button>
      </NoticeBox>
    );
  }
  return (
    <WeighingInspection
      weightVariation={ROOM_WEIGHT_TOLERANCE}
      isLight
      onFinish={() => {
        markKitWeighed(id!, surgeryId);
        navigate(backTo);
      }}
      onNoKit={() => navigate(backTo)}
    />
  );
}
