import { useEffect, useState } from 'react';
import { useNavigate, useParams } from 'react-router';
import { toast } from 'sonner';
import { KitLogCode, KitTransitions, logKitEvent, type LocationRecord } from '@/kits';
import { NoticeBox } from '@/kits/NoticeBox';
import { surgeriesDb } from '@/surgeries';
import { StepFrame } from '@/wizard/StepFrame';
import { findCleanArea, noCleanAreaText } from '@/movement/cleanArea';
import { kitNames, moveKits } from '@/movement/moveKits';
import { ScanAllKitsStep } from '@/movement/ScanAllKitsStep';
import { SurgerySummary } from '@/movement/SurgerySummary';
import { saveSurgery } from '@/movement/surgeryReads';
import type { SurgeryRecord } from '@/movement/types';
import { useSurgery } from '@/movement/useSurgery';
import { atCleanArea } from './stockExit';

// The kits' place and status are read too: they show on the summary and tell which kits have already gone.
const POPULATE = 'kits,kits.photo,kits.status,kits.location,surgeryType,medicalSpecialty,location,location.department';

type CleanArea = { state: 'loading' } | { state: 'failed' } | { state: 'none' } | { state: 'found'; area: LocationRecord };

function useCleanArea(surgery: SurgeryRecord | undefined): CleanArea {
  const departmentId = surgery?.location?.department?.id;
  const [cleanArea, setCleanArea] = useState<CleanArea>({ state: 'loading' });
  useEffect(() => {
    if (!surgery) return;
    let current = true;
    setCleanArea({ state: 'loading' });
    findCleanArea(departmentId).then(
      (area) => current && setCleanArea(area ? { state: 'found', area } : { state: 'none' }),
      (error) => {
        console.error(error);
        if (current) setCleanArea({ state: 'failed' });
      },
    );
    return () => {
      current = false;
    };
  }, [surgery, departmentId]);
  return cleanArea;
}

export function StockExitWizard() {
  const { id } = useParams();
  const navigate = useNavigate();
  const { surgery, failed, reload } = useSurgery(id, POPULATE);
  const cleanArea = useCleanArea(surgery);
  const [finishing, setFinishing] = useState(false);
  // Kits that reached the clean area in this visit but whose stock-out entry was not recorded.
  const [unlogged, setUnlogged] = useState<Set<string>>(() => new Set());

  if (failed) return <NoticeBox tone="error">Não foi possível carregar a cirurgia. Tente novamente.</NoticeBox>;
  if (!surgery) return null;
  const kits = surgery.kits ?? [];
  const departmentName = surgery.location?.department?.name;

  const cleanAreaNotice =
    cleanArea.state === 'none' ? (
      <NoticeBox tone="error">{noCleanAreaText(departmentName)}</NoticeBox>
    ) : cleanArea.state === 'failed' ? (
      <NoticeBox tone="error">Não foi possível ler a área limpa desta cirurgia. Tente novamente.</NoticeBox>
    ) : null;
  const cancelled = surgery.isCancelled ? <NoticeBox tone="error">Esta cirurgia foi cancelada.</NoticeBox> : null;

  async function release() {
    try {
      await saveSurgery(surgery!.id, { kitsReleased: true });
    } catch (error) {
      console.error(error);
      toast.error('Não foi possível liberar os kits da cirurgia. Tente novamente.');
      return false;
    }
    await surgeriesDb.surgeries_release.put({ id: surgery!.id, kits_release_date: new Date() });
    // the summary shows, and checks, the surgery as it now stands
    await reload();
    navigate(`/output/${surgery!.id}/step-2`);
    return true;
  }

  async function finish() {
    setFinishing(true);
    let area: LocationRecord | undefined;
    try {
      area = await findCleanArea(surgery!.location?.department?.id);
    } catch (error) {
      console.error(error);
      toast.error('Não foi possível ler a área limpa desta cirurgia. Tente novamente.');
      setFinishing(false);
      return;
    }
    if (!area) {
      toast.error(noCleanAreaText(departmentName));
      setFinishing(false);
      return;
    }
    const areaId = Number(area.id);
    const pending = kits.filter((kit) => !atCleanArea(kit, areaId));
    const logOnly = kits.filter((kit) => atCleanArea(kit, areaId) && unlogged.has(String(kit.id)));
    const outcome = await moveKits(
      pending,
      () => KitTransitions.StockOut(areaId),
      (kit) => logKitEvent(kit, KitLogCode.StockOut),
      logOnly,
    );
    if (outcome.stuck.length > 0 || outcome.unlogged.length > 0) {
      if (outcome.stuck.length > 0) toast.error(`Não foi possível enviar à área limpa: ${kitNames(outcome.stuck)}. Tente novamente.`);
      if (outcome.unlogged.length > 0) {
        toast.error(`A saída de estoque não foi registrada para: ${kitNames(outcome.unlogged)}. Tente novamente.`);
      }
      setUnlogged(new Set(outcome.unlogged.map((kit) => String(kit.id))));
      await reload();
      setFinishing(false);
      return;
    }
    navigate('/output');
  }

  const allSent =
    unlogged.size === 0 &&
    cleanArea.state === 'found' &&
    kits.length > 0 &&
    kits.every((kit) => atCleanArea(kit, Number(cleanArea.area.id)));
  const finishBlocker =
    cancelled ??
    cleanAreaNotice ??
    (!surgery.kitsReleased ? (
      <NoticeBox>Leia os QR Codes de todos os kits no passo 1 antes de finalizar.</NoticeBox>
    ) : allSent ? (
      <NoticeBox>Os kits desta cirurgia já foram enviados à área limpa.</NoticeBox>
    ) : cleanArea.state === 'loading' ? (
      <NoticeBox>Procurando a área limpa da cirurgia...</NoticeBox>
    ) : undefined);

  return (
    <StepFrame>
      <ScanAllKitsStep
        kits={kits}
        backTo="/output"
        onContinue={release}
        notice={cancelled ?? cleanAreaNotice}
        blocked={Boolean(cancelled) || cleanArea.state !== 'found'}
      />
      <SurgerySummary surgery={surgery} onFinish={finish} running={finishing} blocked={finishBlocker} />
    </StepFrame>
  );
}
