import { useCallback, useRef, useState } from 'react';
import { toast } from 'sonner';
import { sameCode } from '@/codes/codeHolder';
import { KitItemInfoForm } from '@/kitSteps/KitItemInfoForm';
import { KitItemQrStep } from '@/kitSteps/KitItemQrStep';
import { KitItemWeighing } from '@/kitSteps/KitItemWeighing';
import { startValues, type KitItemInfo, type KitItemValues } from '@/kitSteps/kitItemValues';
import { editKitsDatabase, type KitItemEdit, type NewKitItem, type PendingKitItem } from './EditKitsDatabase';
import { KitEditItemPhotoStep } from './KitEditItemPhotoStep';

export type KitEditItemWizardProps = {
  kitId: number;
  item?: PendingKitItem;
  mode?: 'create' | 'edit';
  handleAdd?: () => void;
  handleUpdate?: (record: PendingKitItem) => void;
};

const NOT_SAVED = 'Não foi possível salvar o item. Tente novamente.';

// Any pending record of kit editing, of any kit, that already has the code in any letter case, the item itself aside.
function duplicateFinder(item: PendingKitItem | undefined) {
  return async (code: string): Promise<string | undefined> => {
    const [edit, added] = await Promise.all([
      editKitsDatabase.kitItems.filter((record) => sameCode(record.barcode, code) && !(item?.new === 0 && record.id === item.id)).first(),
      editKitsDatabase.newKitItems
        .filter((record) => sameCode(record.barcode, code) && !(item?.new === 1 && record.id === item.id))
        .first(),
    ]);
    const found = edit ?? added;
    return found ? (found.name ?? '') : undefined;
  };
}

export function KitEditItemWizard({ kitId, item, mode = 'create', handleAdd, handleUpdate }: KitEditItemWizardProps) {
  const isEdit = mode === 'edit';
  const [step, setStep] = useState(isEdit && item?.barcode ? 2 : 1);
  const [values, setValues] = useState<KitItemValues>(() => startValues(item));
  const latest = useRef(values);
  const [finishing, setFinishing] = useState(false);

  const handleValues = useCallback((changes: Partial<KitItemValues>) => {
    latest.current = { ...latest.current, ...changes };
    setValues(latest.current);
  }, []);

  const finishNew = async () => {
    if (finishing) return;
    setFinishing(true);
    const { barcode, ...rest } = latest.current;
    const record: NewKitItem = { ...rest, ...(barcode ? { barcode } : {}), kitId, new: 1 };
    try {
      await editKitsDatabase.newKitItems.add(record);
    } catch (error) {
      console.error(error);
      toast.error(NOT_SAVED);
      setFinishing(false);
      return;
    }
    toast.success('Item adicionado com sucesso, continue para confirmar');
    handleAdd?.();
  };

  const finishChange = async (info: KitItemInfo) => {
    if (!item || !handleUpdate) return;
    const barcode = latest.current.barcode || undefined;
    try {
      if (item.new === 1) {
        await editKitsDatabase.newKitItems.update(item.id!, { ...info, barcode });
        handleUpdate({ ...item, ...info, barcode });
      } else {
        const record: KitItemEdit = { kitId, id: item.id, new: 0, barcode, ...info };
        await editKitsDatabase.kitItems.put(record);
        handleUpdate(record);
      }
    } catch (error) {
      console.error(error);
      toast.error(NOT_SAVED);
      return;
    }
    toast.success('Item atualizado com sucesso, continue para confirmar');
  };

  const onCode = useCallback(
    (barcode: string | undefined) => {
      handleValues({ barcode });
      setStep(2);
    },
    [handleValues],
  );

  const own = { 'kit-items': [item && item.new === 0 ? item.id : undefined] };
  const [findLocalDuplicate] = useState(() => duplicateFinder(item));
  return (
    <div data-testid="kit-edit-item-wizard" data-step={step}>
      {step === 1 ? <KitItemQrStep onNext={onCode} itemId={item?.id} own={own} findLocalDuplicate={findLocalDuplicate} /> : null}
      {step === 2 ? (
        <KitItemInfoForm
          values={values}
          isFinishStep={isEdit}
          handleValues={handleValues}
          onNext={isEdit ? finishChange : () => setStep(3)}
        />
      ) : null}
      {step === 3 ? (
        <KitEditItemPhotoStep
          photo={(item as { photo?: string } | undefined)?.photo}
          handleValues={handleValues}
          onBack={() => setStep(2)}
          onNext={() => setStep(4)}
        />
      ) : null}
      {step === 4 ? (
        <KitItemWeighing handleValues={handleValues} onBack={() => setStep(3)} onFinish={() => void finishNew()} finishing={finishing} />
      ) : null}
    </div>
  );
}
