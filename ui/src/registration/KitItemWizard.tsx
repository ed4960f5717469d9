import { useCallback, useRef, useState } from 'react';
import { toast } from 'sonner';
import { KitItemInfoForm } from './KitItemInfoForm';
import { KitItemPhotoStep } from './KitItemPhotoStep';
import { KitItemQrStep } from './KitItemQrStep';
import { KitItemWeighing } from './KitItemWeighing';
import { kitsDb, type StoredKitItem } from './KitsDatabase';
import { startValues, type KitItemInfo, type KitItemValues } from './kitItemValues';

export const ITEM_ADDED = 'Item adicionado com sucesso!';
export const ITEM_UPDATED = 'Item atualizado com sucesso!';
export const ITEM_NOT_SAVED = 'Não foi possível salvar o item. Tente novamente.';

export type KitItemWizardProps = {
  item?: StoredKitItem;
  mode?: 'create' | 'edit';
  handleAdd?: () => void;
  handleUpdate?: () => void;
};

// Another pending item of the kit being registered that already has the code.
async function registrationDuplicate(code: string, itemId?: number): Promise<string | undefined> {
  const found = await kitsDb.kitItems.filter((record) => record.barcode === code && record.id !== itemId).first();
  return found ? found.name : undefined;
}

export function KitItemWizard({ item, mode = 'create', handleAdd, handleUpdate }: KitItemWizardProps) {
  const firstStep = mode === 'edit' && item?.barcode ? 2 : 1;
  const [step, setStep] = useState(firstStep);
  const [values, setValues] = useState<KitItemValues>(() => startValues(item));
  const latest = useRef(values);
  const [finishing, setFinishing] = useState(false);

  const handleValues = useCallback((changes: Partial<KitItemValues>) => {
    latest.current = { ...latest.current, ...changes };
    setValues(latest.current);
  }, []);

  const done = () => {
    handleAdd?.();
    handleUpdate?.();
    latest.current = startValues(item);
    setValues(latest.current);
    setStep(firstStep);
  };

  // The toast comes only once the item is really stored on the kiosk.
  const finishNew = async () => {
    if (finishing) return;
    setFinishing(true);
    try {
      await kitsDb.kitItems.add({ ...latest.current });
    } catch (error) {
      console.error(error);
      toast.error(ITEM_NOT_SAVED);
      setFinishing(false);
      return;
    }
    toast.success(ITEM_ADDED);
    setFinishing(false);
    done();
  };

  const finishChange = async (info: KitItemInfo) => {
    const id = item?.id;
    if (id === undefined) return;
    try {
      const stored = await kitsDb.kitItems.get(id);
      if (!stored) return done();
      await kitsDb.kitItems.update(id, { ...info, barcode: latest.current.barcode });
    } catch (error) {
      console.error(error);
      toast.error(ITEM_NOT_SAVED);
      return;
    }
    toast.success(ITEM_UPDATED);
    done();
  };

  const onCode = useCallback(
    (barcode: string | undefined) => {
      handleValues({ barcode });
      setStep(2);
    },
    [handleValues],
  );

  const isEdit = mode === 'edit';
  return (
    <div data-testid="kit-item-wizard" data-step={step}>
      {step === 1 ? (
        <KitItemQrStep onNext={onCode} itemId={item?.id} ownBackendId={item?.createdId} findLocalDuplicate={registrationDuplicate} />
      ) : null}
      {step === 2 ? (
        <KitItemInfoForm
          values={values}
          isFinishStep={isEdit}
          handleValues={handleValues}
          onBack={() => setStep(1)}
          onNext={isEdit ? finishChange : () => setStep(3)}
        />
      ) : null}
      {step === 3 ? <KitItemPhotoStep handleValues={handleValues} onBack={() => setStep(2)} onNext={() => setStep(4)} /> : null}
      {step === 4 ? (
        <KitItemWeighing handleValues={handleValues} onBack={() => setStep(3)} onFinish={finishNew} finishing={finishing} />
      ) : null}
    </div>
  );
}
