import { useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { toast } from 'sonner';
import { median } from '@/weighing/weighing';
import { WeighingStep } from '@/weighing/WeighingStep';
import { clearItemsDatabase, readPendingItem, writePendingItem } from './ItemsDatabase';
import { createItem } from './createItem';
import { ITEM_BARCODE_KEY } from './ItemQrStep';
import { useGoToStep } from '@/wizard/useGoToStep';

export function ItemWeighingStep() {
  const goToStep = useGoToStep();
  const navigate = useNavigate();
  const [saving, setSaving] = useState(false);
  // A second press while the first save runs must not create the item twice.
  const inFlight = useRef(false);

  const keepReadings = (readings: number[]) => {
    writePendingItem({ weight: median(readings), weightMeasures: readings }).catch((error) => {
      console.error(error);
      toast.error('Não foi possível guardar a pesagem. Tente novamente.');
    });
  };

  const finish = async () => {
    if (inFlight.current) return;
    inFlight.current = true;
    setSaving(true);
    try {
      const item = await readPendingItem();
      if (!item) throw new Error('no pending item');
      await createItem(item);
    } catch (error) {
      console.error(error);
      toast.error('Aconteceu uma falha ao criar o item. Tente novamente.');
      inFlight.current = false;
      setSaving(false);
      return;
    }
    await clearItemsDatabase().catch((error) => console.error(error));
    localStorage.removeItem(ITEM_BARCODE_KEY);
    toast.success('Item criado com sucesso!');
    navigate('/stock/items');
  };

  return (
    <WeighingStep
      partialMessage="Item"
      continueLabel="Finalizar"
      onSuccess={keepReadings}
      handleBack={() => goToStep(3)}
      handleContinue={() => void finish()}
      continueDisabled={saving}
    />
  );
}
