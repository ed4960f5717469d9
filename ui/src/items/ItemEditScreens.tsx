import { useState } from 'react';
import { useNavigate } from 'react-router';
import { toast } from 'sonner';
import { Button } from '@/components/Button';
import { PhotoCapture } from '@/registration/PhotoCapture';
import { StepFrame } from '@/wizard/StepFrame';
import { ItemEditInfoForm } from './ItemEditInfoForm';
import { saveItemEdit } from './saveItemEdit';
import { useEditedItem } from './useEditedItem';

export function ItemEditInfoScreen() {
  const { id, item } = useEditedItem();
  return <StepFrame>{item ? <ItemEditInfoForm id={id} item={item} /> : null}</StepFrame>;
}

function ItemEditPhotoStep({ id }: { id: string }) {
  const navigate = useNavigate();
  const [photo, setPhoto] = useState<string>();
  const [saving, setSaving] = useState(false);

  const save = async () => {
    if (!photo || saving) return;
    setSaving(true);
    try {
      await saveItemEdit(id, { photo });
    } catch (error) {
      console.error(error);
      toast.error('Aconteceu uma falha ao editar o item. Tente novamente.');
      setSaving(false);
      return;
    }
    toast.success('Item editado com sucesso!');
    navigate('/stock/items');
  };

  return (
    <div className="flex flex-col gap-4">
      <PhotoCapture onCrop={setPhoto} onClose={() => setPhoto(undefined)} />
      <div className="flex justify-between">
        <Button variant="outline" size="lg" onClick={() => navigate('/stock/items')}>
          Voltar
        </Button>
        <Button size="lg" disabled={!photo || saving} onClick={() => void save()}>
          Salvar
        </Button>
      </div>
    </div>
  );
}

export function ItemEditPhotoScreen() {
  const { id, item } = useEditedItem();
  return <StepFrame>{item ? <ItemEditPhotoStep id={id} /> : null}</StepFrame>;
}
