import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import { toast } from 'sonner';
import { Button } from '@/components/Button';
import { KitCard } from '@/kits/KitCard';
import { NoticeBox } from '@/kits/NoticeBox';
import { useQrReader } from '@/wizard/QrReader';
import { readRoomFlow, startKitInspection } from './roomFlow';
import type { MovementKit, SurgeryRecord } from '@/movement/types';

export const INSPECTION_DELAY_MS = 2000;

// The chosen kits of this surgery, fresh from its read, split into weighed and not yet weighed.
export function chosenKits(surgery: SurgeryRecord) {
  const flow = readRoomFlow(surgery.id);
  const chosen = new Set(flow.selected.map((kit) => String(kit.id)));
  const weighed = new Set(flow.checked);
  const selected = (surgery.kits ?? []).filter((kit) => chosen.has(String(kit.id)));
  return {
    selected,
    pending: selected.filter((kit) => !weighed.has(String(kit.id))),
    done: selected.filter((kit) => weighed.has(String(kit.id))),
  };
}

export function NoKitsChosen({ surgeryId }: { surgeryId: number }) {
  const navigate = useNavigate();
  return (
    <NoticeBox tone="error">
      <p>Nenhum kit foi selecionado para esta cirurgia. Leia os QR Codes dos kits que serão utilizados.</p>
      <Button variant="secondary" className="self-start" onClick={() => navigate(`/surgery-room/${surgeryId}/step-2`)}>
        Selecionar Kits
      </Button>
    </NoticeBox>
  );
}

function KitGrid({ kits, checked, inspecting }: { kits: MovementKit[]; checked?: boolean; inspecting?: MovementKit }) {
  return (
    <div className="grid grid-cols-4 gap-4">
      {kits.map((kit) => (
        <KitCard
          key={kit.id}
          image={kit.photo}
          title={kit.name}
          description={kit.description || kit.supplierDescription}
          count={kit.kitItems?.length ?? kit.itemsCount}
          isChecked={checked}
          isSelected={inspecting?.id === kit.id}
        />
      ))}
    </div>
  );
}

export function RoomInspectStep({ surgery }: { surgery: SurgeryRecord }) {
  const navigate = useNavigate();
  const [{ selected, pending, done }] = useState(() => chosenKits(surgery));
  const [inspecting, setInspecting] = useState<MovementKit>();
  const qrCode = useQrReader();

  useEffect(() => {
    if (!qrCode || inspecting) return;
    if (done.some((kit) => kit.barcode === qrCode)) toast.warning('Kit já inspecionado.');
    else {
      const kit = pending.find((candidate) => candidate.barcode === qrCode);
      if (kit) setInspecting(kit);
      else toast.error('Kit não encontrado nesta cirurgia');
    }
    // a new code is the only trigger
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [qrCode]);

  useEffect(() => {
    if (!inspecting) return;
    const timer = setTimeout(() => {
      startKitInspection(surgery.id, inspecting);
      navigate(`/surgery-room/inspect/${inspecting.id}`);
    }, INSPECTION_DELAY_MS);
    return () => clearTimeout(timer);
  }, [inspecting, surgery.id, navigate]);

  if (selected.length === 0) return <NoKitsChosen surgeryId={surgery.id} />;
  return (
    <div className="flex flex-col gap-4">
      <NoticeBox>
        <p>Leia o QR Code de cada kit individualmente para iniciar a inspeção</p>
        <p>A inspecão será iniciada automaticamente após o QR Code ser lido.</p>
      </NoticeBox>
      {pending.length > 0 ? (
        <section className="flex flex-col gap-3" data-testid="kits-not-inspected">
          <h3 className="text-lg font-semibold">Kits Não Inspecionados</h3>
          <KitGrid kits={pending} inspecting={inspecting} />
        </section>
      ) : null}
      {done.length > 0 ? (
        <section className="flex flex-col gap-3" data-testid="kits-inspected">
          <h3 className="text-lg font-semibold">Kits Inspecionados</h3>
          <KitGrid kits={done} checked />
        </section>
      ) : null}
      {pending.length === 0 ? (
        <div className="screen-actions flex justify-end">
          <Button variant="success" onClick={() => navigate(`/surgery-room/${surgery.id}/step-4`)}>
            Continuar
          </Button>
        </div>
      ) : null}
    </div>
  );
}
