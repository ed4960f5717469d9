import { useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { toast } from 'sonner';
import { Button } from '@/components/Button';
import { KIT_KEY, kitsDb } from '@/kitSteps/KitsDatabase';
import { KIT_BARCODE_KEY } from './kitBarcode';
import { NotReady, registerKit } from './registerKit';
import { WeighingStep } from '@/weighing/WeighingStep';
import { median, withinTolerance } from '@/weighing/weighing';
import { useGoToStep } from '@/wizard/useGoToStep';

export const KIT_CREATED = 'Kit criado com sucesso!';
export const KIT_NOT_CREATED = 'Aconteceu uma falha ao criar o kit. Tente novamente.';
const PRECISION = 0.2;

export function KitFinalWeighing() {
  const goTo = useGoToStep();
  const navigate = useNavigate();
  const [diverged, setDiverged] = useState(false);
  const [saving, setSaving] = useState(false);
  const running = useRef(false);
  // "Finalizar" right after the weighing waits for its write instead of finding no final weight.
  const stored = useRef<Promise<unknown>>(Promise.resolve());

  const onWeighed = async (readings: number[]) => {
    const finalWeight = median(readings)!;
    const kit = await kitsDb.kits.get(KIT_KEY);
    if (kit?.initialWeight && withinTolerance(kit.initialWeight, finalWeight, PRECISION)) {
      await kitsDb.kits.update(KIT_KEY, { finalWeight, finalWeightMeasures: readings });
    } else {
      setDiverged(true);
    }
  };

  // One creation at a time: the button is held until the sequence has ended either way.
  const finish = async () => {
    if (running.current) return;
    running.current = true;
    setSaving(true);
    try {
      await stored.current;
      await registerKit(kitsDb);
    } catch (error) {
      running.current = false;
      setSaving(false);
      if (error instanceof NotReady) return;
      console.error(error);
      toast.error(KIT_NOT_CREATED);
      return;
    }
    kitsDb.clearDatabase().catch((error) => console.error(error));
    localStorage.removeItem(KIT_BARCODE_KEY);
    toast.success(KIT_CREATED);
    navigate('/stock/kits');
  };

  if (diverged) {
    return (
      <div className="flex flex-col items-start gap-4 rounded-lg bg-amber-100 p-6 text-amber-900">
        <p className="font-semibold">Há divergências com a leitura inicial.</p>
        <p>Verifique se faltou algo e coloque novamente o kit com todos os seus itens no sensor.</p>
        <Button type="button" variant="warning" onClick={() => goTo(4)}>
          Voltar ao Passo 4
        </Button>
      </div>
    );
  }

  return (
    <WeighingStep
      partialMessage="Kit"
      continueLabel={saving ? 'Carregando...' : 'Finalizar'}
      continueDisabled={saving}
      onSuccess={(readings) => {
        stored.current = onWeighed(readings).catch((error) => console.error(error));
      }}
      handleBack={() => goTo(5)}
      handleContinue={finish}
    />
  );
}
