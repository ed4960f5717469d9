import { useCallback, useEffect, useRef, useState } from 'react';
import type Webcam from 'react-webcam';
import type { FaceHandOver } from './loginRequests';
import { detectFace } from './detectFace';
import { isAcceptedScore } from './faceScore';
import { canvasStill } from './faceStill';

const LOCK_RELEASE_MS = 1000;
const HAVE_FUTURE_DATA = 3;

// One detection at a time: the next pass is scheduled only after the previous one has finished,
// so a slow detector lowers the rate instead of piling passes up. An accepted face ends the loop,
// so each opening of a capture hands over at most one face; a face whose photo could not be taken
// is looked for again.
export function useFaceCapture(onFaceDetected: (face: FaceHandOver) => void) {
  const webcamRef = useRef<Webcam>(null);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const [isReady, setIsReady] = useState(false);
  const [isFaceDetected, setIsFaceDetected] = useState(false);
  const callbackRef = useRef(onFaceDetected);
  callbackRef.current = onFaceDetected;

  useEffect(() => {
    let closed = false;
    let locked = false;
    let frame = 0;
    let unlockTimer: ReturnType<typeof setTimeout> | undefined;
    const schedule = () => {
      if (!closed) frame = requestAnimationFrame(() => void pass());
    };

    const pass = async () => {
      if (closed || locked) return;
      const video = webcamRef.current?.video;
      if (!video || video.readyState < HAVE_FUTURE_DATA) return schedule();
      let face;
      try {
        face = await detectFace(video);
      } catch {
        face = undefined; // networks not loaded: no face is ever found
      }
      if (closed) return;
      if (face && isAcceptedScore(face.score) && !locked) {
        locked = true;
        setIsFaceDetected(true);
        const canvas = webcamRef.current?.getCanvas();
        const still = canvas
          ? await canvasStill(canvas).catch((error: unknown) => {
              console.error('Face photo could not be encoded:', error);
              return undefined;
            })
          : undefined;
        if (closed) return;
        if (still) {
          callbackRef.current({ descriptor: face.descriptor, imageBase64: still });
          unlockTimer = setTimeout(() => {
            locked = false;
          }, LOCK_RELEASE_MS);
          return;
        }
        // No photo to hand over: look again once the lock is released, rather than stop with the
        // face shown as found and nothing sent.
        setIsFaceDetected(false);
        unlockTimer = setTimeout(() => {
          locked = false;
          schedule();
        }, LOCK_RELEASE_MS);
        return;
      }
      setIsFaceDetected(false);
      schedule();
    };

    schedule();
    return () => {
      closed = true;
      cancelAnimationFrame(frame);
      clearTimeout(unlockTimer);
    };
  }, []);

  const markReady = useCallback(() => setIsReady(true), []);
  return { webcamRef, canvasRef, isReady, isFaceDetected, markReady };
}
