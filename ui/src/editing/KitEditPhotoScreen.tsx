import { useState } from 'react';
import { useNavigate } from 'react-router';
import { toast } from 'sonner';
import { Button } from '@/components/Button';
import { HeartbeatLoader } from '@/dashboard/HeartbeatLoader';
import { PhotoCapture } from '@/registration/PhotoCapture';
import { KIT_EDIT_FAILED, KIT_EDITED, saveKitEdit } from './saveKitEdit';
import { useEditedKit } from './useEditedKit';

function KitEditPhotoStep({ id }: { id: string }) {
  const navigate = useNavigate();
  const [photo, setPhoto] = useState<string>();
  const [saving, setSaving] = useState(false);

  const save = async () => {
    if (!photo || saving) return;
    setSaving(true);
    try {
      await saveKitEdit(id, { photo });
    } catch (error) {
      console.error(error);
      toast.error(KIT_EDIT_FAILED);
      setSaving(false);
      return;
    }
    toast.success(KIT_EDITED);
    navigate('/stock/kits');
  };

  return (
    <div className="flex flex-col gap-4">
      <PhotoCapture onCrop={setPhoto} onClose={() => setPhoto(undefined)} />
      <div className="flex justify-between">
        <Button variant="outline" size="lg" onClick={() => navigate(-1)}>
          Voltar
        </Button>
        <Button size="lg" disabled={!photo || saving} onClick={() => void save()}>
          Salvar
        </Button>
      </div>
    </div>
  );
}

export function KitEditPhotoScreen() {
  const { id, kit } = useEditedKit();
  return kit ? <KitEditPhotoStep id={id} /> : <HeartbeatLoader />;
}
