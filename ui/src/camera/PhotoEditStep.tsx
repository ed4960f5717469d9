import { useState } from 'react';
import { toast } from 'sonner';
import { Button } from '@/components/Button';
import { PhotoCapture } from './PhotoCapture';

export type PhotoEditStepProps = {
  save: (photo: string) => Promise<unknown>;
  savedText: string;
  failedText: string;
  onBack: () => void;
  onSaved: () => void;
};

// A new photo for a record that exists: "Salvar" waits for a crop and for its own save.
export function PhotoEditStep({ save, savedText, failedText, onBack, onSaved }: PhotoEditStepProps) {
  const [photo, setPhoto] = useState<string>();
  const [saving, setSaving] = useState(false);

  const submit = async () => {
    if (!photo || saving) return;
    setSaving(true);
    try {
      await save(photo);
    } catch (error) {
      console.error(error);
      toast.error(failedText);
      setSaving(false);
      return;
    }
    toast.success(savedText);
    onSaved();
  };

  return (
    <div className="flex flex-col gap-4">
      <PhotoCapture onCrop={setPhoto} onClose={() => setPhoto(undefined)} />
      <div className="screen-actions flex justify-between">
        <Button variant="outline" size="lg" onClick={onBack}>
          Voltar
        </Button>
        <Button size="lg" disabled={!photo || saving} onClick={() => void submit()}>
          Salvar
        </Button>
      </div>
    </div>
  );
}
