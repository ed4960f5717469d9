import { forwardRef, useImperativeHandle, useLayoutEffect, useRef, type ComponentProps } from 'react';
import Webcam from 'react-webcam';
import { releaseCameras } from '@/lib/releaseCamera';

// react-webcam stops its stream's tracks as it unmounts, while its video still plays them: the
// window then froze for good (closing the face login). The camera is taken from it before it
// unmounts and released in the safe order instead. Its constraints must stay as they were first
// given: a change makes react-webcam restart the camera in its own way.
export const LiveCamera = forwardRef<Webcam, Partial<ComponentProps<typeof Webcam>>>(function LiveCamera(props, ref) {
  const webcam = useRef<Webcam>(null);
  useImperativeHandle(ref, () => webcam.current as Webcam, []);
  // A layout effect's cleanup runs before the children unmount, with the video still in place.
  useLayoutEffect(() => {
    const instance = webcam.current;
    return () => {
      if (!instance) return;
      const { video, stream } = instance;
      instance.stream = null;
      void releaseCameras([{ video, stream }]);
    };
  }, []);
  return <Webcam ref={webcam} {...props} />;
});
