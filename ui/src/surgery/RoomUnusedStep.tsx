import { useState } from 'react';
import { useNavigate } from 'react-router';
import { Button } from '@/components/Button';
import { KitScanList } from '@/kits/KitScanList';
import { NoticeBox } from '@/kits/NoticeBox';
import { finishSurgery } from './finishSurgery';
import { chosenKits, NoKitsChosen } from './RoomInspectStep';
import { readRoomFlow, usedKitIds } from './roomFlow';
import type { SurgeryRecord } from '@/movement/types';

export function RoomUnusedStep({ surgery, reload }: { surgery: SurgeryRecord; reload: () => Promise<unknown> }) {
  const navigate = useNavigate();
  const kits = surgery.kits ?? [];
  const [{ selected, pending }] = useState(() => chosenKits(surgery));
  const [used] = useState(() => usedKitIds(readRoomFlow(surgery.id), kits));
  const [unused] = useState(() => kits.filter((kit) => !used.has(String(kit.id))));
  const [scanned, setScanned] = useState(0);
  const [finishing, setFinishing] = useState(false);

  if (selected.length === 0) return <NoKitsChosen surgeryId={surgery.id} />;
  if (pending.length > 0) {
    return (
      <NoticeBox tone="error">
        <p>Ainda há kits utilizados sem inspeção: {pending.map((kit) => kit.name).join(', ')}.</p>
        <Button variant="secondary" className="self-start" onClick={() => navigate(`/surgery-room/${surgery.id}/step-3`)}>
          Inspecionar Kits
        </Button>
      </NoticeBox>
    );
  }

  async function finish() {
    setFinishing(true);
    if (await finishSurgery(surgery, used)) {
      navigate('/surgery-room');
      return;
    }
    await reload();
    setFinishing(false);
  }

  const ready = unused.length === 0 || scanned === unused.length;
  return (
    <div className="flex flex-col gap-4">
      {unused.length > 0 ? (
        <>
          <NoticeBox>Faça a leitura do QR Code dos Kits que não foram utilizados na cirurgia.</NoticeBox>
          <KitScanList kits={unused} onTarget={(list) => setScanned(list.length)} />
        </>
      ) : (
        <NoticeBox>
          <p>Todos os kits foram utilizados na cirurgia.</p>
          <p>Você pode finalizar o processo.</p>
        </NoticeBox>
      )}
      <div className="screen-actions flex justify-between">
        <Button variant="secondary" onClick={() => navigate(-1)}>
          Voltar
        </Button>
        <Button variant="success" disabled={!ready || finishing} onClick={finish}>
          Finalizar
        </Button>
      </div>
    </div>
  );
}
