import { useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { toast } from 'sonner';
import { median } from '@/weighing/weighing';
import { WeighingStep } from '@/weighing/WeighingStep';
import { clearItemsDatabase, readPendingItem, writePendingItem } from './ItemsDatabase';
import { createItem } from './createItem';
import { ITEM_BARCODE_KEY } from './ItemQrStep';
import { useGoToStep } from '@/wizard/useGoToStep';

export const WEIGHT_NOT_STORED = 'Não foi possível guardar a pesagem. Tente novamente.';

export function ItemWeighingStep() {
  const goToStep = useGoToStep();
  const navigate = useNavigate();
  const [saving, setSaving] = useState(false);
  // A second press while the first save runs must not create the item twice.
  const inFlight = useRef(false);

  // The accepted weighing and whether it reached the pending item: the item is created only with it.
  const weighing = useRef<{ readings: number[]; stored: Promise<boolean> }>(undefined);

  const storeWeight = (readings: number[]) =>
    writePendingItem({ weight: median(readings), weightMeasures: readings }).then(
      () => true,
      (error: unknown) => {
        console.error(error);
        toast.error(WEIGHT_NOT_STORED);
        return false;
      },
    );

  const keepReadings = (readings: number[]) => {
    weighing.current = { readings, stored: storeWeight(readings) };
  };

  // A weighing whose store failed is stored again before the item is created.
  const weightStored = async () => {
    const current = weighing.current;
    if (!current) return false;
    if (await current.stored) return true;
    current.stored = storeWeight(current.readings);
    return current.stored;
  };

  const finish = async () => {
    if (inFlight.current) return;
    inFlight.current = true;
    setSaving(true);
    if (!(await weightStored())) {
      inFlight.current = false;
      setSaving(false);
      return;
    }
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
