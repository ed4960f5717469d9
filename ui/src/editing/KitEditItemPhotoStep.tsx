import { useState } from 'react';
import { Button } from '@/components/Button';
import { mediaUrl } from '@/lib/mediaUrl';
import type { Media } from '@/lib/records';
import { KitItemPhotoStep } from '@/kitSteps/KitItemPhotoStep';
import type { KitItemValues } from '@/kitSteps/kitItemValues';

type Props = {
  photo: string | Media | undefined;
  handleValues: (values: Partial<KitItemValues>) => void;
  onBack: () => void;
  onNext: () => void;
};

function shownPhoto(photo: string | Media | undefined): string | undefined {
  if (!photo) return undefined;
  if (typeof photo === 'string') return photo.startsWith('data:') ? photo : undefined;
  return (mediaUrl(photo, 'thumbnail') ?? mediaUrl(photo))?.url;
}

// An item that already has a photo shows it first; the camera opens only when asked.
export function KitEditItemPhotoStep({ photo, handleValues, onBack, onNext }: Props) {
  const current = shownPhoto(photo);
  const [replacing, setReplacing] = useState(!current);
  if (replacing) return <KitItemPhotoStep handleValues={handleValues} onBack={onBack} onNext={onNext} />;
  return (
    <div className="flex flex-col items-center gap-4">
      <h2 className="self-start text-xl font-semibold">Fotografia do item</h2>
      <img src={current} alt="Kit" className="h-80 w-80 rounded-lg object-cover" />
      <Button type="button" variant="outline" onClick={() => setReplacing(true)}>
        Trocar foto
      </Button>
      <div className="screen-actions flex w-full justify-between">
        <Button type="button" variant="outline" onClick={onBack}>
          Voltar
        </Button>
        <Button type="button" disabled>
          Continuar
        </Button>
      </div>
    </div>
  );
}
