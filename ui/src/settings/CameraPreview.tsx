import { useEffect, useState } from 'react';
import { LiveCamera } from '@/components/LiveCamera';
import { LoadingOverlay } from '@/components/LoadingOverlay';
import { cameraFailure } from '@/camera/cameraFailure';
import type { KioskSettingsForm } from './kioskSettingsSchema';

type Props = {
  form: KioskSettingsForm;
  fieldName: 'login_camera' | 'balance_camera';
  fieldLabel: string;
  deviceId?: string;
};

export function CameraPreview({ form, fieldName, fieldLabel, deviceId }: Props) {
  const [playing, setPlaying] = useState(false);
  // Kept with the camera it belongs to, so that choosing another camera clears it.
  const [failed, setFailed] = useState<{ deviceId: string; reason: string }>();
  const failure = failed && failed.deviceId === deviceId ? failed.reason : undefined;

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
          <LiveCamera
            key={deviceId}
            audio={false}
            // Preferences, not demands: a camera that cannot do 720p 16:9 still shows.
            videoConstraints={{ deviceId, width: 720, aspectRatio: 16 / 9, facingMode: 'user' }}
            onPlaying={() => setPlaying(true)}
            onUserMediaError={(error) => {
              console.error('Camera preview could not start:', error);
              const reason = cameraFailure(error).reason;
              setFailed((last) => (last?.deviceId === deviceId && last.reason === reason ? last : { deviceId, reason }));
            }}
            className="h-full w-full object-cover"
          />
        ) : (
          <div className="flex h-full items-center justify-center text-slate-600">Sem câmera</div>
        )}
        {deviceId && failure ? (
          <div
            role="alert"
            className="absolute inset-0 flex flex-col items-center justify-center gap-1 bg-gray-300 text-center text-slate-700"
          >
            <b>Câmera indisponível</b>
            <span className="text-sm">{failure}</span>
          </div>
        ) : null}
        {/* Turns only while a chosen camera starts: without one there is nothing to wait for. */}
        {deviceId && !playing && !failure && <LoadingOverlay />}
      </div>
    </div>
  );
}
