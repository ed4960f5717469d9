import { useCallback, useRef, useState } from 'react';
import { KitItemInfoForm } from '@/kitSteps/KitItemInfoForm';
import { KitItemPhotoStep } from '@/kitSteps/KitItemPhotoStep';
import { KitItemQrStep } from '@/kitSteps/KitItemQrStep';
import { KitItemWeighing } from '@/kitSteps/KitItemWeighing';
import { sameCode } from '@/codes/codeHolder';
import { KIT_KEY, kitsDb, type StoredKitItem } from '@/kitSteps/KitsDatabase';
import { addKitItem, updateKitItem } from './kitItemStore';
import { startValues, type KitItemInfo, type KitItemValues } from '@/kitSteps/kitItemValues';

export type KitItemWizardProps = {
  item?: StoredKitItem;
  mode?: 'create' | 'edit';
  handleAdd?: () => void;
  handleUpdate?: () => void;
};

// The kit being registered, or another of its pending items, that already has the code in any letter case.
async function registrationDuplicate(code: string, itemId?: number): Promise<string | undefined> {
  const kit = await kitsDb.kits.get(KIT_KEY);
  if (sameCode(kit?.barcode, code)) return kit?.name ?? '';
  const found = await kitsDb.kitItems.filter((record) => sameCode(record.barcode, code) && record.id !== itemId).first();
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

  const finishNew = async () => {
    if (finishing) return;
    setFinishing(true);
    const added = await addKitItem(kitsDb, latest.current);
    setFinishing(false);
    if (added) done();
  };

  const finishChange = async (info: KitItemInfo) => {
    if (item?.id === undefined) return;
    const outcome = await updateKitItem(kitsDb, item.id, info, latest.current.barcode);
    if (outcome !== 'failed') done();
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
        <KitItemQrStep
          onNext={onCode}
          itemId={item?.id}
          own={{ 'kit-items': [item?.createdId] }}
          findLocalDuplicate={registrationDuplicate}
        />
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
