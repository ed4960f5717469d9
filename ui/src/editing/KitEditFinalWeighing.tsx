import { useRef, useState } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { toast } from 'sonner';
import { median } from '@/registration/weighing';
import { WeighingStep } from '@/registration/WeighingStep';
import { siblingStep } from '@/wizard/PickListStep';
import { confirmKitEdit } from './confirmKitEdit';
import { pendingOfKit } from './EditKitsDatabase';
import { readDeletedItems, storeFinalWeighting } from './editStorage';

export function KitEditFinalWeighing({ kitId }: { kitId: number }) {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const [confirming, setConfirming] = useState(false);
  const inFlight = useRef(false);

  const keepWeighing = async (readings: number[]) => {
    const { edits, added } = await pendingOfKit(kitId);
    if (edits.length + added.length === 0 && readDeletedItems().length === 0) return;
    const sorted = [...readings].sort((a, b) => a - b);
    storeFinalWeighting({ kitId, finalWeight: median(sorted) ?? 0, finalWeightMeasures: sorted });
  };

  const confirm = async () => {
    if (inFlight.current) return;
    inFlight.current = true;
    setConfirming(true);
    const result = await confirmKitEdit(kitId);
    if (result.ok) {
      toast.success('Editado com sucesso.');
      navigate('/stock/kits');
      return;
    }
    // Whatever went through is done; a new press sends only what is left.
    toast.error(`Não foi possível salvar ${result.failed}. Tente novamente.`);
    inFlight.current = false;
    setConfirming(false);
  };

  return (
    <WeighingStep
      partialMessage="Kit"
      continueLabel="Finalizar"
      onSuccess={(readings) => void keepWeighing(readings)}
      handleBack={() => navigate(`${siblingStep(pathname, 1)}?back`)}
      handleContinue={() => void confirm()}
      continueDisabled={confirming}
    />
  );
}
