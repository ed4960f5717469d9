import { useState } from 'react';
import { Button } from '@/components/Button';
import { KIT_KEY, kitsDb } from '@/kitSteps/KitsDatabase';
import { PhotoCapture } from '@/camera/PhotoCapture';
import { useGoToStep } from '@/wizard/useGoToStep';

export function KitPhotoStep() {
  const goTo = useGoToStep();
  // Disabled until a crop of this visit exists; a photo stored earlier is not shown.
  const [disabled, setDisabled] = useState(true);
  return (
    <div className="flex flex-col gap-4">
      <PhotoCapture
        onCrop={(photo) => {
          kitsDb.kits.update(KIT_KEY, { photo }).catch((error) => console.error(error));
        }}
        setOpen={setDisabled}
      />
      <div className="screen-actions flex justify-between">
        <Button type="button" variant="outline" onClick={() => goTo(2)}>
          Voltar
        </Button>
        <Button type="button" disabled={disabled} onClick={() => goTo(4)}>
          Continuar
        </Button>
      </div>
    </div>
  );
}
