import { useState } from 'react';
import { useNavigate, useParams } from 'react-router';
import { toast } from 'sonner';
import { KitLogCode, KitStatus, KitTransitions, logKitEvent } from '@/kits';
import { NoticeBox } from '@/kits/NoticeBox';
import { surgeriesDb } from '@/surgeries';
import { StepFrame } from '@/wizard/StepFrame';
import { kitNames, moveKits } from '@/movement/moveKits';
import { ScanAllKitsStep } from '@/movement/ScanAllKitsStep';
import { SurgerySummary } from '@/movement/SurgerySummary';
import { saveSurgery } from '@/movement/surgeryReads';
import type { MovementKit } from '@/movement/types';
import { useSurgery } from '@/movement/useSurgery';

// With the kits' status, a surgery whose kits were already sent on is not sent a second time.
const POPULATE = 'kits,kits.photo,kits.status,kits.location,surgeryType,location,location.department';

const sentOn = (kit: MovementKit) => Number(kit.status?.id) === KitStatus.InTransportation;

export function SurgeryCentreWizard() {
  const { id } = useParams();
  const navigate = useNavigate();
  const { surgery, failed, reload } = useSurgery(id, POPULATE);
  const [finishing, setFinishing] = useState(false);
  // Kits sent on in this visit whose releasement entry was not recorded.
  const [unlogged, setUnlogged] = useState<Set<string>>(() => new Set());

  if (failed) return <NoticeBox tone="error">Não foi possível carregar a cirurgia. Tente novamente.</NoticeBox>;
  if (!surgery) return null;
  const kits = surgery.kits ?? [];
  const cancelled = surgery.isCancelled ? <NoticeBox tone="error">Esta cirurgia foi cancelada.</NoticeBox> : null;

  async function confirm() {
    try {
      await saveSurgery(surgery!.id, { isChecked: true });
    } catch (error) {
      console.error(error);
      toast.error('Não foi possível confirmar a cirurgia. Tente novamente.');
      return false;
    }
    await surgeriesDb.surgeries_checked.put({ id: surgery!.id, checked_date: new Date() });
    // the summary shows, and checks, the surgery as it now stands
    await reload();
    navigate(`/surgery-center/${surgery!.id}/step-2`);
    return true;
  }

  async function finish() {
    setFinishing(true);
    const location = surgery!.location;
    const roomId = Number(location?.id);
    const data = { location, department: location?.department };
    const outcome = await moveKits(
      kits.filter((kit) => !sentOn(kit)),
      () => KitTransitions.CleanArea(roomId),
      (kit) => logKitEvent(kit, KitLogCode.Releasement, data),
      kits.filter((kit) => sentOn(kit) && unlogged.has(String(kit.id))),
    );
    if (outcome.stuck.length > 0 || outcome.unlogged.length > 0) {
      if (outcome.stuck.length > 0) toast.error(`Não foi possível enviar para a sala: ${kitNames(outcome.stuck)}. Tente novamente.`);
      if (outcome.unlogged.length > 0) {
        toast.error(`A liberação não foi registrada para: ${kitNames(outcome.unlogged)}. Tente novamente.`);
      }
      setUnlogged(new Set(outcome.unlogged.map((kit) => String(kit.id))));
      await reload();
      setFinishing(false);
      return;
    }
    navigate('/surgery-center');
  }

  const finishBlocker =
    cancelled ??
    (surgery.startedAt ? (
      <NoticeBox>Esta cirurgia já foi iniciada na sala.</NoticeBox>
    ) : !surgery.isChecked ? (
      <NoticeBox>Leia os QR Codes de todos os kits no passo 1 antes de finalizar.</NoticeBox>
    ) : unlogged.size === 0 && kits.length > 0 && kits.every(sentOn) ? (
      <NoticeBox>Os kits desta cirurgia já foram enviados para a sala.</NoticeBox>
    ) : undefined);

  return (
    <StepFrame>
      <ScanAllKitsStep kits={kits} backTo="/surgery-center" onContinue={confirm} notice={cancelled} blocked={Boolean(cancelled)} />
      <SurgerySummary surgery={surgery} onFinish={finish} running={finishing} blocked={finishBlocker} />
    </StepFrame>
  );
}
