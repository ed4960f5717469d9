import { useState } from 'react';
import { CameraOff, LoaderCircle } from 'lucide-react';
import { getKioskSettings } from '@/session/kioskSettings';
import { LiveCamera } from '@/components/LiveCamera';
import { cn } from '@/lib/cn';
import { cameraFailure, type CameraFailure } from '@/camera/cameraFailure';
import type { FaceHandOver } from './loginRequests';
import { useFaceCapture } from './useFaceCapture';

// Device, size and facing are preferences: a missing camera falls back to whatever the browser picks.
function loginCameraConstraints(): MediaTrackConstraints {
  const deviceId = getKioskSettings().login_camera;
  return { width: 768, aspectRatio: 1, facingMode: 'user', ...(deviceId ? { deviceId } : {}) };
}

function CameraUnavailable({ failure }: { failure: CameraFailure }) {
  return (
    <div role="alert" className="absolute inset-0 flex flex-col items-center justify-center gap-3 bg-black px-16 text-center text-white">
      <CameraOff aria-hidden className="h-12 w-12" />
      <p className="text-2xl font-semibold">Câmera indisponível</p>
      <p className="text-lg">{failure.reason}</p>
    </div>
  );
}

export function FaceCapture({ onFaceDetected }: { onFaceDetected: (face: FaceHandOver) => void }) {
  const { webcamRef, canvasRef, isReady, isFaceDetected, markReady } = useFaceCapture(onFaceDetected);
  const [constraints] = useState(loginCameraConstraints);
  const [failure, setFailure] = useState<CameraFailure | undefined>(undefined);
  return (
    <div
      data-testid="face-capture"
      data-face-detected={isFaceDetected ? 'true' : 'false'}
      className={cn(
        'relative mx-auto aspect-square w-[576px] max-w-full overflow-hidden rounded-full border-8 bg-black',
        isFaceDetected ? 'border-green-500' : 'border-gray-400',
      )}
    >
      <LiveCamera
        ref={webcamRef}
        audio={false}
        videoConstraints={constraints}
        screenshotFormat="image/webp"
        screenshotQuality={0.92}
        forceScreenshotSourceSize
        onPlaying={markReady}
        onUserMediaError={(error) => {
          console.error('Camera could not start:', error);
          setFailure(cameraFailure(error));
        }}
        className="h-full w-full object-cover"
      />
      <canvas ref={canvasRef} className="pointer-events-none absolute inset-0 h-full w-full" />
      {failure && <CameraUnavailable failure={failure} />}
      {!failure && !isReady && (
        <div className="absolute inset-0 flex items-center justify-center bg-black">
          <LoaderCircle aria-label="Carregando câmera" className="h-12 w-12 animate-spin text-white" />
        </div>
      )}
    </div>
  );
}
