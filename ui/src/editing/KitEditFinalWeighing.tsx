import { useRef, useState } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { toast } from 'sonner';
import { median } from '@/weighing/weighing';
import { WeighingStep } from '@/weighing/WeighingStep';
import { siblingStep } from '@/wizard/PickListStep';
import { confirmKitEdit } from './confirmKitEdit';
import { pendingOfKit } from './EditKitsDatabase';
import { readDeletedItems, storeFinalWeighting } from './editStorage';

export const KIT_EDIT_CONFIRMED = 'Editado com sucesso.';
export const KIT_EDIT_NOT_CONFIRMED = 'Não foi possível salvar as alterações do kit. Tente novamente.';

export function KitEditFinalWeighing({ kitId }: { kitId: number }) {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const [confirming, setConfirming] = useState(false);
  const inFlight = useRef(false);
  // "Finalizar" pressed right after the weighing waits for it to be stored instead of finding none.
  const stored = useRef<Promise<unknown>>(Promise.resolve());

  const keepWeighing = async (readings: number[]) => {
    const { edits, added } = await pendingOfKit(kitId);
    if (edits.length + added.length === 0 && readDeletedItems(kitId).length === 0) return;
    const sorted = [...readings].sort((a, b) => a - b);
    storeFinalWeighting({ kitId, finalWeight: median(sorted) ?? 0, finalWeightMeasures: sorted });
  };

  // Whatever went through is done; a new press sends only what is left. The button comes back
  // however the confirmation ended, also when it threw.
  const confirm = async () => {
    if (inFlight.current) return;
    inFlight.current = true;
    setConfirming(true);
    let message: string;
    try {
      await stored.current;
      const result = await confirmKitEdit(kitId);
      if (result.ok) {
        toast.success(KIT_EDIT_CONFIRMED);
        navigate('/stock/kits');
        return;
      }
      message = `Não foi possível salvar ${result.failed}. Tente novamente.`;
    } catch (error) {
      console.error(error);
      message = KIT_EDIT_NOT_CONFIRMED;
    }
    toast.error(message);
    inFlight.current = false;
    setConfirming(false);
  };

  return (
    <WeighingStep
      partialMessage="Kit"
      continueLabel="Finalizar"
      onSuccess={(readings) => {
        stored.current = keepWeighing(readings).catch((error) => console.error(error));
      }}
      handleBack={() => navigate(`${siblingStep(pathname, 1)}?back`)}
      handleContinue={() => void confirm()}
      continueDisabled={confirming}
    />
  );
}
