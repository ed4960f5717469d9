import { useState } from 'react';
import { useNavigate } from 'react-router';
import { Button } from '@/components/Button';
import { applyKitTransition, KitTransitions } from '@/kits';
import { KitScanList } from '@/kits/KitScanList';
import { NoticeBox } from '@/kits/NoticeBox';
import type { MovementKit, SurgeryRecord } from '@/movement/types';

// A kit counts as entered only once its move into the room went through; a failed one can be scanned again.
export function RoomEntryStep({ surgery, onEntered }: { surgery: SurgeryRecord; onEntered: () => Promise<unknown> }) {
  const navigate = useNavigate();
  const kits = surgery.kits ?? [];
  const roomId = Number(surgery.location?.id);
  const [entered, setEntered] = useState<Set<string>>(() => new Set());
  const [leaving, setLeaving] = useState(false);

  async function enter(kit: MovementKit) {
    const moved = await applyKitTransition(kit, KitTransitions.SurgeryRoomKitEntry(roomId));
    if (moved) setEntered((ids) => new Set(ids).add(String(kit.id)));
    return moved;
  }

  async function proceed() {
    setLeaving(true);
    await onEntered();
    navigate(`/surgery-room/${surgery.id}/step-2`);
  }

  const complete = kits.length > 0 && kits.every((kit) => entered.has(String(kit.id)));
  return (
    <div className="flex flex-col gap-4">
      <NoticeBox>Faça a leitura do QR Code de todos os Kits para continuar.</NoticeBox>
      <KitScanList kits={kits} onSelectKit={enter} />
      <div className="screen-actions flex justify-between">
        <Button variant="secondary" onClick={() => navigate('/surgery-room')}>
          Voltar
        </Button>
        <Button variant="success" disabled={!complete || leaving} onClick={proceed}>
          Continuar
        </Button>
      </div>
    </div>
  );
}
