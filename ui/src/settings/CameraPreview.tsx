import { useEffect, useState } from 'react';
import Webcam from 'react-webcam';
import { LoadingOverlay } from '@/components/LoadingOverlay';
import type { KioskSettingsForm } from './kioskSettingsSchema';

type Props = {
  form: KioskSettingsForm;
  fieldName: 'login_camera' | 'balance_camera';
  fieldLabel: string;
  deviceId?: string;
};

export function CameraPreview({ form, fieldName, fieldLabel, deviceId }: Props) {
  const [playing, setPlaying] = useState(false);

  useEffect(() => {
    if (!deviceId) return;
    form.setValue(fieldName, deviceId);
    setPlaying(false);
  }, [deviceId, fieldName, form]);

  return (
    <div className="flex w-full flex-col items-center gap-2" data-testid={`preview-${fieldName}`}>
      <span className="text-sm font-medium">{fieldLabel}</span>
      <div className="relative aspect-video w-full overflow-hidden rounded-md bg-gray-300">
        {deviceId ? (
          <Webcam
            key={deviceId}
            audio={false}
            // Preferences, not demands: a camera that cannot do 720p 16:9 still shows.
            videoConstraints={{ deviceId, width: 720, aspectRatio: 16 / 9, facingMode: 'user' }}
            onPlaying={() => setPlaying(true)}
            className="h-full w-full object-cover"
          />
        ) : (
          <div className="flex h-full items-center justify-center text-slate-600">Sem câmera</div>
        )}
        {(!deviceId || !playing) && <LoadingOverlay />}
      </div>
    </div>
  );
}
