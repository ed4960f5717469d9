import { useState } from 'react';
import { useNavigate } from 'react-router';
import { Button } from '@/components/Button';
import { KitScanList } from '@/kits/KitScanList';
import { NoticeBox } from '@/kits/NoticeBox';
import { chooseKits } from './roomFlow';
import type { MovementKit, SurgeryRecord } from '@/movement/types';

export function RoomSelectStep({ surgery }: { surgery: SurgeryRecord }) {
  const navigate = useNavigate();
  const [selected, setSelected] = useState<MovementKit[]>([]);

  function proceed() {
    chooseKits(surgery.id, selected);
    navigate(`/surgery-room/${surgery.id}/step-3`);
  }

  return (
    <div className="flex flex-col gap-4">
      <NoticeBox>Faça a leitura do QR Code dos Kits que for utilizar na cirurgia.</NoticeBox>
      <KitScanList kits={surgery.kits ?? []} onTarget={setSelected} />
      <div className="screen-actions flex justify-between">
        <Button variant="secondary" onClick={() => navigate(-1)}>
          Voltar
        </Button>
        <Button variant="success" disabled={selected.length === 0} onClick={proceed}>
          Continuar
        </Button>
      </div>
    </div>
  );
}
