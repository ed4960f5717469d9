import { useCallback, useEffect, useRef, useState } from 'react';
import { toast } from 'sonner';
import { Button } from '@/components/Button';
import { logChecking } from './logChecking';
import { DivergenceConfirmDialog } from './DivergenceConfirmDialog';
import { GaugeValue, InspectionGauge } from './InspectionGauge';
import { ItemCards } from './ItemCards';
import { readInspectionKit } from './inspectionKit';
import { LastDivergenceWarning, PlaceKitPrompt, TarePrompt } from './ScaleDialogs';
import { ScaleBusy } from './ScaleBusy';
import { readScale, SCALE_FAILURE, ScaleError, tareScale } from '@/devices/scale';
import { saveKit } from './saveKit';
import type { InspectedItem, InspectedKit } from './types';
import { cardsAfterDivergence, hasFinalWeight, judgeWeighing } from './weighing';

export const NO_KIT_MESSAGE = 'Nenhum kit em inspeção. Leia o QR Code do kit.';
export const NO_FINAL_WEIGHT_MESSAGE = 'Este kit não tem peso final cadastrado e não pode ser conferido. Leia o QR Code de outro kit.';

export type WeighingInspectionProps = {
  // How far from the kit's final weight a reading may lie (exclusive).
  weightVariation: number;
  carouselItems?: number;
  isLight?: boolean;
  onFinish: () => void;
  // Called at once when no kit with a final weight is stored; the screen sends the operator back.
  onNoKit?: (message: string) => void;
};

type ScaleAction = 'start' | 'weigh' | 'tare';
type Prompt = 'place' | 'tare' | null;
type Clearing = 'none' | 'saving' | 'failed' | 'done';

function unusableKitMessage(kit: InspectedKit | undefined): string | undefined {
  if (!kit) return NO_KIT_MESSAGE;
  if (!hasFinalWeight(kit)) return NO_FINAL_WEIGHT_MESSAGE;
  return undefined;
}

function scaleDetail(error: unknown): string {
  return error instanceof ScaleError && error.message !== SCALE_FAILURE ? error.message : '';
}

export function WeighingInspection({ weightVariation, carouselItems = 3, isLight = false, onFinish, onNoKit }: WeighingInspectionProps) {
  const [kit] = useState(readInspectionKit);
  const [problem] = useState(() => unusableKitMessage(kit));
  const [gauge, setGauge] = useState<number>(GaugeValue.Start);
  const [cards, setCards] = useState<InspectedItem[]>([]);
  const [passed, setPassed] = useState(false);
  const [divergent, setDivergent] = useState(false);
  const [busy, setBusy] = useState(false);
  const [prompt, setPrompt] = useState<Prompt>(null);
  const [warning, setWarning] = useState(kit?.hasWeightDivergence === true);
  const [attempts, setAttempts] = useState(0);
  const [confirmOpen, setConfirmOpen] = useState(false);
  const [confirmKey, setConfirmKey] = useState(0);
  const [failure, setFailure] = useState<{ action: ScaleAction; detail: string } | null>(null);
  const [clearing, setClearing] = useState<Clearing>('none');
  const attemptsRef = useRef(0);
  const started = useRef(false);

  useEffect(() => {
    if (problem) {
      toast.error(problem);
      onNoKit?.(problem);
    }
    // once, for the kit read when the step opened
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const failed = useCallback((action: ScaleAction, error: unknown) => {
    console.error(error);
    setBusy(false);
    setFailure({ action, detail: scaleDetail(error) });
  }, []);

  const start = useCallback(async () => {
    setFailure(null);
    setBusy(true);
    try {
      const weight = await readScale();
      setBusy(false);
      setPrompt(weight < 0 ? 'tare' : 'place');
    } catch (error) {
      failed('start', error);
    }
  }, [failed]);

  useEffect(() => {
    if (problem || warning || started.current) return;
    started.current = true;
    void start();
  }, [problem, warning, start]);

  const clearDivergence = useCallback(async (target: InspectedKit): Promise<boolean> => {
    setClearing('saving');
    try {
      await saveKit(target.id, { hasWeightDivergence: false, weightDivergenceReason: '' });
      setClearing('done');
      return true;
    } catch (error) {
      console.error(error);
      toast.error('Não foi possível salvar a conferência no kit. Tente novamente.');
      setClearing('failed');
      return false;
    }
  }, []);

  const weigh = useCallback(async () => {
    if (!kit || !hasFinalWeight(kit)) return;
    setPrompt(null);
    setFailure(null);
    setBusy(true);
    let weight: number;
    try {
      weight = await readScale();
    } catch (error) {
      failed('weigh', error);
      return;
    }
    setBusy(false);
    if (weight <= 0) {
      setPrompt('tare');
      return;
    }
    const judgement = judgeWeighing(kit.finalWeight, weight, weightVariation);
    if (judgement.divergent) {
      setGauge(GaugeValue.Divergent);
      setPassed(false);
      setDivergent(true);
      setCards(cardsAfterDivergence(kit.kitItems ?? [], judgement.difference, weightVariation));
      attemptsRef.current += 1;
      setAttempts(attemptsRef.current);
      if (attemptsRef.current <= 2) void logChecking(kit, { status: 'divergence' });
      return;
    }
    setGauge(GaugeValue.Passed);
    setPassed(true);
    setCards([]);
    setDivergent(false);
    void logChecking(kit, { status: 'success' });
    if (kit.hasWeightDivergence === true) void clearDivergence(kit);
  }, [kit, weightVariation, failed, clearDivergence]);

  const tare = useCallback(async () => {
    setPrompt(null);
    setFailure(null);
    setBusy(true);
    try {
      await tareScale();
      setBusy(false);
      setPrompt('place');
    } catch (error) {
      failed('tare', error);
    }
  }, [failed]);

  const retry = () => {
    if (failure?.action === 'start') void start();
    else if (failure?.action === 'weigh') void weigh();
    else void tare();
  };

  const finish = async () => {
    // The kit's old divergence flag must be gone before the operator moves on.
    if (kit && clearing === 'failed' && !(await clearDivergence(kit))) return;
    if (isLight) toast.success('Kit inspecionado com sucesso!');
    onFinish();
  };

  if (problem) {
    return <div className="rounded-md bg-amber-100 p-4 text-amber-900">{problem}</div>;
  }
  if (busy) return <ScaleBusy />;

  return (
    <div className="flex flex-col gap-6">
      <LastDivergenceWarning open={warning} onContinue={() => setWarning(false)} />
      <PlaceKitPrompt open={prompt === 'place'} onNext={() => void weigh()} />
      <TarePrompt open={prompt === 'tare'} onTare={() => void tare()} />
      {failure ? (
        <div role="alert" className="flex items-center justify-between gap-4 rounded-md bg-red-100 p-4 text-red-900">
          <div>
            <p className="font-semibold">{SCALE_FAILURE}</p>
            {failure.detail ? <p className="text-sm">{failure.detail}</p> : null}
          </div>
          <Button variant="warning" onClick={retry}>
            Tentar novamente
          </Button>
        </div>
      ) : null}
      {divergent ? (
        <div className="rounded-md bg-amber-100 p-4 text-amber-900">
          <p>Há divergências com a leitura inicial.</p>
          <p>Verifique se faltou algo e coloque novamente o kit com todos os seus itens no sensor.</p>
          <p>Clique no botão &quot;Refazer Processo&quot;.</p>
        </div>
      ) : null}
      {passed ? (
        <div className="rounded-md bg-green-100 p-4 text-green-900">
          {isLight ? 'Kit validado com sucesso, pode continuar com o procedimento.' : 'Pode continuar para a impressão da etiqueta.'}
        </div>
      ) : null}
      <InspectionGauge value={gauge} />
      <ItemCards items={cards} visible={carouselItems} />
      <div className="screen-actions flex justify-end gap-2">
        {passed ? (
          <Button onClick={() => void finish()} disabled={clearing === 'saving'}>
            {isLight ? 'Finalizar' : 'Continuar'}
          </Button>
        ) : null}
        {divergent ? (
          <>
            <Button variant="warning" onClick={() => void weigh()}>
              Refazer Processo
            </Button>
            {attempts >= 3 ? (
              <Button
                variant="destructive"
                onClick={() => {
                  setConfirmKey((key) => key + 1);
                  setConfirmOpen(true);
                }}
              >
                Continuar com Divergência
              </Button>
            ) : null}
          </>
        ) : null}
      </div>
      {kit ? (
        <DivergenceConfirmDialog key={confirmKey} kit={kit} handleFinish={onFinish} open={confirmOpen} onOpenChange={setConfirmOpen} />
      ) : null}
    </div>
  );
}
