import { useState } from 'react';
import { Info } from 'lucide-react';
import { Button } from '@/components/Button';
import { PhotoCapture } from '@/camera/PhotoCapture';
import type { KitItemValues } from './kitItemValues';

export type KitItemPhotoStepProps = {
  handleValues: (values: Partial<KitItemValues>) => void;
  onBack: () => void;
  onNext: () => void;
};

// "Continuar" needs a crop made in this visit of the step.
export function KitItemPhotoStep({ handleValues, onBack, onNext }: KitItemPhotoStepProps) {
  const [taken, setTaken] = useState(false);
  return (
    <div className="flex flex-col gap-4">
      <h2 className="text-xl font-semibold">Fotografia do item</h2>
      <p className="flex items-center gap-2 rounded-md bg-blue-50 p-3 text-blue-800">
        <Info className="h-4 w-4 shrink-0" aria-hidden />
        Coloque o item no sensor e em seguida aperte o botão fotografar 📷
      </p>
      <PhotoCapture
        onCrop={(photo) => {
          handleValues({ photo });
          setTaken(true);
        }}
        onClose={() => setTaken(false)}
      />
      <div className="screen-actions flex justify-between">
        <Button type="button" variant="outline" onClick={onBack}>
          Voltar
        </Button>
        <Button type="button" disabled={!taken} onClick={onNext}>
          Continuar
        </Button>
      </div>
    </div>
  );
}
