import { useCallback, useEffect, useReducer, useRef, useState } from 'react';
import { toast } from 'sonner';
import { Button } from '@/components/Button';
import { logChecking } from './logChecking';
import { DivergenceConfirmDialog } from './DivergenceConfirmDialog';
import { cn } from '@/lib/cn';
import { GaugeValue, InspectionGauge } from './InspectionGauge';
import { ItemCards } from './ItemCards';
import { readInspectionKit } from './inspectionKit';
import { LastDivergenceWarning, PlaceKitPrompt, TarePrompt } from './ScaleDialogs';
import { ScaleBusy } from './ScaleBusy';
import { readScale, SCALE_FAILURE, SCALE_FAILURE_SENTENCES, ScaleError, tareScale } from '@/devices/scale';
import { saveKit } from './saveKit';
import type { InspectedKit } from './types';
import { cardsAfterDivergence, hasFinalWeight, judgeWeighing } from './weighing';
import { NO_WEIGHING, weighingStages, type ScaleAction } from './weighingStages';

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

type Clearing = 'none' | 'saving' | 'failed' | 'done';

function unusableKitMessage(kit: InspectedKit | undefined): string | undefined {
  if (!kit) return NO_KIT_MESSAGE;
  if (!hasFinalWeight(kit)) return NO_FINAL_WEIGHT_MESSAGE;
  return undefined;
}

const GAUGE = { none: GaugeValue.Start, passed: GaugeValue.Passed, divergent: GaugeValue.Divergent } as const;

// A Portuguese sentence for what the page can tell; the native text stays in the console.
function scaleDetail(action: ScaleAction, error: unknown): string {
  if (error instanceof ScaleError) return error.message;
  return SCALE_FAILURE_SENTENCES[action === 'tare' ? 'tare' : 'read'];
}

export function WeighingInspection({ weightVariation, carouselItems = 3, isLight = false, onFinish, onNoKit }: WeighingInspectionProps) {
  const [kit] = useState(readInspectionKit);
  const [problem] = useState(() => unusableKitMessage(kit));
  const [weighing, dispatch] = useReducer(weighingStages, NO_WEIGHING);
  const [warning, setWarning] = useState(kit?.hasWeightDivergence === true);
  const [confirmOpen, setConfirmOpen] = useState(false);
  const [confirmKey, setConfirmKey] = useState(0);
  const [clearing, setClearing] = useState<Clearing>('none');
  const started = useRef(false);
  const { scale, outcome, cards } = weighing;
  const passed = outcome === 'passed';
  const divergent = outcome === 'divergent';
  const failure = scale.name === 'failed' ? scale : null;

  useEffect(() => {
    if (problem) {
      toast.error(problem);
      onNoKit?.(problem);
    }
    // once, for the kit read when the step opened
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const failed = useCallback((action: ScaleAction, error: unknown) => {
    console.error('Scale command failed:', error instanceof ScaleError ? error.cause : error);
    dispatch({ type: 'scale-failed', action, detail: scaleDetail(action, error) });
  }, []);

  const start = useCallback(async () => {
    dispatch({ type: 'scale-busy' });
    try {
      const weight = await readScale();
      dispatch({ type: 'ask', prompt: weight < 0 ? 'tare' : 'place' });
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

  // One weighing runs at a time (the busy screen covers the step), so the divergence count this
  // render holds is the newest.
  const weigh = async () => {
    if (!kit || !hasFinalWeight(kit)) return;
    dispatch({ type: 'scale-busy' });
    let weight: number;
    try {
      weight = await readScale();
    } catch (error) {
      failed('weigh', error);
      return;
    }
    if (weight <= 0) {
      dispatch({ type: 'ask', prompt: 'tare' });
      return;
    }
    const judgement = judgeWeighing(kit.finalWeight, weight, weightVariation);
    if (judgement.divergent) {
      dispatch({ type: 'diverged', cards: cardsAfterDivergence(kit.kitItems ?? [], judgement.difference, weightVariation) });
      // Only the first two divergences are logged.
      if (weighing.divergences < 2) void logChecking(kit, { status: 'divergence' });
      return;
    }
    dispatch({ type: 'passed' });
    void logChecking(kit, { status: 'success' });
    if (kit.hasWeightDivergence === true) void clearDivergence(kit);
  };

  const tare = async () => {
    dispatch({ type: 'scale-busy' });
    try {
      await tareScale();
      dispatch({ type: 'ask', prompt: 'place' });
    } catch (error) {
      failed('tare', error);
    }
  };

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
  if (scale.name === 'busy') return <ScaleBusy />;

  return (
    <div className="flex flex-col gap-6">
      <LastDivergenceWarning open={warning} onContinue={() => setWarning(false)} />
      <PlaceKitPrompt open={scale.name === 'place'} onNext={() => void weigh()} />
      <TarePrompt open={scale.name === 'tare'} onTare={() => void tare()} />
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
      {/* Side by side on a short screen, so the suspects stay in view beside the gauge; without
          suspects the gauge stands alone, centred as on a tall screen. */}
      <div className={cn('flex flex-col gap-6', cards.length > 0 && 'short:flex-row short:items-start')}>
        <InspectionGauge value={GAUGE[outcome]} className={cn(cards.length > 0 && 'short:mx-0')} />
        {cards.length > 0 ? (
          <div className="min-w-0 flex-1">
            <ItemCards items={cards} visible={carouselItems} />
          </div>
        ) : null}
      </div>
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
            {weighing.divergences >= 3 ? (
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
