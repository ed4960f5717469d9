import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type Webcam from 'react-webcam';
import { Cropper, type ReactCropperElement } from 'react-cropper';
import 'cropperjs/dist/cropper.css';
import { Camera, CameraOff, ImageOff, LoaderCircle, X } from 'lucide-react';
import { LiveCamera } from '@/components/LiveCamera';
import { getKioskSettings } from '@/session/kioskSettings';
import { CAMERA_UNAVAILABLE, cameraErrorReason } from './cameraError';
import { encodeCrop } from './encodeCrop';

export const COUNTDOWN_START = 3;
export const STILL_DELAY_MS = 1500;
// Zooming raises no crop end; the framing is encoded once the zoom has settled.
const ZOOM_SETTLE_MS = 250;

export const PREPARING_PHOTO = 'Preparando a foto…';
export const PHOTO_NOT_PREPARED = 'Não foi possível preparar a foto.';
export const PHOTO_RETRY = 'Descarte a foto e fotografe novamente.';

// After the browser has drawn what was just set: the still's encoding holds the page for a while,
// and the loader must be on screen before it starts.
function afterPaint(work: () => void): ReturnType<typeof setTimeout> | undefined {
  if (typeof requestAnimationFrame !== 'function') return setTimeout(work, 0);
  requestAnimationFrame(() => setTimeout(work, 0));
  return undefined;
}

export type PhotoCaptureProps = {
  onCrop: (dataUrl: string) => void;
  setOpen?: (open: boolean) => void;
  onClose?: () => void;
};

// The camera over the scale; on a one-camera kiosk the setting is empty and the default camera is taken.
// A named camera is demanded, not preferred: another camera's picture would pass for the scale's.
function scaleCameraConstraints(): MediaTrackConstraints {
  const deviceId = getKioskSettings().balance_camera;
  return { width: { ideal: 1920 }, aspectRatio: 16 / 9, ...(deviceId ? { deviceId: { exact: deviceId } } : {}) };
}

export function PhotoCapture({ onCrop, setOpen, onClose }: PhotoCaptureProps) {
  const webcam = useRef<Webcam>(null);
  const cropper = useRef<ReactCropperElement>(null);
  const [constraints] = useState(scaleCameraConstraints);
  const [still, setStill] = useState<string>();
  const [count, setCount] = useState(COUNTDOWN_START);
  const [counting, setCounting] = useState(false);
  const [cameraError, setCameraError] = useState<string>();
  // From the shutter until the cropper has given its first crop, the taken picture is being
  // prepared (a full-size still is encoded, decoded and cropped: seconds on a kiosk's processor).
  const [preparing, setPreparing] = useState(false);
  const [notPrepared, setNotPrepared] = useState(false);
  const timers = useRef<ReturnType<typeof setTimeout>[]>([]);
  const zoomTimer = useRef<ReturnType<typeof setTimeout>>();
  const handlers = useRef({ onCrop, setOpen, onClose });
  handlers.current = { onCrop, setOpen, onClose };

  useEffect(
    () => () => {
      timers.current.forEach(clearTimeout);
      clearTimeout(zoomTimer.current);
    },
    [],
  );

  const takeStill = useCallback(() => {
    if (counting) return;
    setCounting(true);
    setCount(COUNTDOWN_START);
    const tick = setInterval(() => setCount((value) => value - 1), 1000);
    const shot = setTimeout(() => {
      clearInterval(tick);
      setCounting(false);
      setCount(COUNTDOWN_START);
      setPreparing(true);
      const grab = afterPaint(() => {
        const picture = webcam.current?.getScreenshot();
        if (picture) setStill(picture);
        else setPreparing(false);
      });
      if (grab) timers.current.push(grab);
    }, STILL_DELAY_MS);
    timers.current.push(tick, shot);
  }, [counting]);

  const discard = useCallback(() => {
    handlers.current.setOpen?.(true);
    handlers.current.onClose?.();
    setStill(undefined);
    setPreparing(false);
    setNotPrepared(false);
  }, []);

  const encode = useCallback(() => {
    const instance = cropper.current?.cropper;
    if (!instance) return undefined;
    const dataUrl = encodeCrop(instance);
    if (!dataUrl) return undefined;
    handlers.current.onCrop(dataUrl);
    handlers.current.setOpen?.(false);
    return dataUrl;
  }, []);

  const firstCrop = useCallback(() => {
    const done = encode() !== undefined;
    setPreparing(false);
    setNotPrepared(!done);
  }, [encode]);

  const stillFailed = useCallback(() => {
    setPreparing(false);
    setNotPrepared(true);
  }, []);

  const encodeAfterZoom = useCallback(() => {
    clearTimeout(zoomTimer.current);
    zoomTimer.current = setTimeout(encode, ZOOM_SETTLE_MS);
  }, [encode]);

  const webcamView = useMemo(
    () => (
      <LiveCamera
        ref={webcam}
        audio={false}
        videoConstraints={constraints}
        screenshotFormat="image/jpeg"
        screenshotQuality={0.92}
        forceScreenshotSourceSize
        onUserMedia={() => setCameraError(undefined)}
        onUserMediaError={(error) => setCameraError(cameraErrorReason(error))}
        className="h-full w-full object-cover"
      />
    ),
    [constraints],
  );

  return (
    <div className="flex flex-col items-center" data-testid="photo-capture">
      {/* As wide as a short window lets the picture be while it and the step's buttons stay in view. */}
      <div className="relative aspect-video w-full max-w-[min(56rem,calc((100vh-29rem)*16/9))] overflow-hidden rounded-lg bg-slate-900">
        {/* The camera stays on behind the cropper, so a new picture needs no new start. */}
        {cameraError ? (
          <div role="alert" className="flex h-full w-full flex-col items-center justify-center gap-2 text-center text-white">
            <CameraOff size={48} aria-hidden />
            <p className="text-lg font-semibold">{CAMERA_UNAVAILABLE}</p>
            <p className="text-sm text-slate-300">{cameraError}</p>
          </div>
        ) : (
          <div className={still ? 'hidden' : 'h-full w-full'}>{webcamView}</div>
        )}
        {still ? (
          <Cropper
            ref={cropper}
            src={still}
            className="absolute inset-0 h-full w-full"
            aspectRatio={16 / 9}
            autoCropArea={0.9}
            viewMode={3}
            dragMode="move"
            zoomable
            cropBoxMovable
            guides
            background={false}
            responsive
            checkOrientation={false}
            minCropBoxWidth={250}
            minCropBoxHeight={250}
            ready={firstCrop}
            cropend={encode}
            zoom={encodeAfterZoom}
            onError={stillFailed}
          />
        ) : null}
        {preparing ? (
          <div
            role="status"
            className="absolute inset-0 z-10 flex flex-col items-center justify-center gap-3 bg-slate-900/80 text-center text-white"
          >
            <LoaderCircle size={48} className="animate-spin" aria-hidden />
            <p className="text-lg font-semibold">{PREPARING_PHOTO}</p>
          </div>
        ) : null}
        {notPrepared ? (
          <div
            role="alert"
            className="absolute inset-0 z-10 flex flex-col items-center justify-center gap-2 bg-slate-900/80 text-center text-white"
          >
            <ImageOff size={48} aria-hidden />
            <p className="text-lg font-semibold">{PHOTO_NOT_PREPARED}</p>
            <p className="text-sm text-slate-300">{PHOTO_RETRY}</p>
          </div>
        ) : null}
      </div>
      {/* Below a tall live view the shutter stays in sight, floating over it above the step's buttons. */}
      <div className="sticky bottom-20 z-10 -mt-10 flex h-20 w-20 items-center justify-center rounded-full bg-white shadow">
        {still ? (
          <button
            type="button"
            aria-label="Descartar foto"
            onClick={discard}
            className="flex h-16 w-16 items-center justify-center rounded-full bg-red-500 text-white"
          >
            <X size={32} />
          </button>
        ) : (
          <button
            type="button"
            aria-label="Fotografar"
            onClick={takeStill}
            disabled={!!cameraError || preparing}
            className="flex h-16 w-16 items-center justify-center rounded-full bg-teal-500 text-2xl font-bold text-white disabled:opacity-50"
          >
            {counting ? count : <Camera size={32} />}
          </button>
        )}
      </div>
    </div>
  );
}
