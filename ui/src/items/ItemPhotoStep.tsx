import { useState } from 'react';
import { toast } from 'sonner';
import { Button } from '@/components/Button';
import { PhotoCapture } from '@/camera/PhotoCapture';
import { writePendingItem } from './ItemsDatabase';
import { useGoToStep } from '@/wizard/useGoToStep';

export function ItemPhotoStep() {
  const goToStep = useGoToStep();
  const [cropped, setCropped] = useState(false);

  const keepCrop = (dataUrl: string) => {
    writePendingItem({ photo: dataUrl }).then(
      () => setCropped(true),
      (error) => {
        console.error(error);
        toast.error('Não foi possível guardar a foto. Tente novamente.');
      },
    );
  };

  return (
    <div className="flex flex-col gap-4">
      <PhotoCapture onCrop={keepCrop} onClose={() => setCropped(false)} />
      <div className="screen-actions flex justify-between">
        <Button variant="outline" size="lg" onClick={() => goToStep(2)}>
          Voltar
        </Button>
        <Button size="lg" disabled={!cropped} onClick={() => goToStep(4)}>
          Continuar
        </Button>
      </div>
    </div>
  );
}
