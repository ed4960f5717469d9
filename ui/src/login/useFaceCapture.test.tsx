import { forwardRef, useEffect, useImperativeHandle } from 'react';
import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DetectedFace } from './detectFace';

const detectFace = vi.fn<(video: unknown) => Promise<DetectedFace | undefined>>();
vi.mock('./detectFace', () => ({ detectFace: (video: unknown) => detectFace(video) }));

const camera = {
  readyState: 4,
  still: 'data:image/webp;base64,UklGRg==' as string | null,
  // How many stills fail to encode before one succeeds.
  encodeFailures: 0,
  // What the browser answers when the camera cannot start; nothing: it starts.
  error: undefined as string | DOMException | undefined,
};
vi.mock('react-webcam', () => ({
  default: forwardRef(function FakeWebcam(props: { onUserMediaError?: (error: string | DOMException) => void }, ref) {
    useEffect(() => {
      if (camera.error !== undefined) props.onUserMediaError?.(camera.error);
      // Once, as the camera starts.
      // eslint-disable-next-line react-hooks/exhaustive-deps
    }, []);
    useImperativeHandle(ref, () => ({
      get video() {
        return { readyState: camera.readyState, pause: () => undefined };
      },
      // A canvas that answers WebP, as Chromium's does.
      getCanvas: () =>
        camera.still === null
          ? null
          : {
              toDataURL: () => {
                if (camera.encodeFailures > 0) {
                  camera.encodeFailures -= 1;
                  throw new RangeError('Out of bounds memory access');
                }
                return camera.still;
              },
            },
    }));
    return <video />;
  }),
}));

const { FaceCapture } = await import('./FaceCapture');

const descriptor = Array.from({ length: 128 }, (_, i) => i / 128);
const face = (score: number): DetectedFace => ({ score, descriptor });

async function frames(count: number) {
  for (let i = 0; i < count; i++) {
    await act(async () => {
      await vi.advanceTimersByTimeAsync(20);
    });
  }
}

describe('face capture loop', () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame', 'setTimeout', 'clearTimeout'] });
    detectFace.mockReset();
    camera.readyState = 4;
    camera.still = 'data:image/webp;base64,UklGRg==';
    camera.error = undefined;
    camera.encodeFailures = 0;
  });
  afterEach(() => vi.useRealTimers());

  it('accepts only a score above 0.99 and hands over once per opening', async () => {
    const scores = [0.9, 0.99, 0.991, 0.999, 1];
    detectFace.mockImplementation(async () => face(scores.shift() ?? 1));
    const onFace = vi.fn();
    render(<FaceCapture onFaceDetected={onFace} />);
    await frames(10);
    expect(onFace).toHaveBeenCalledTimes(1);
    expect(onFace).toHaveBeenCalledWith({ descriptor, imageBase64: 'data:image/webp;base64,UklGRg==' });
    // The accepted frame was the third; no pass runs after a hand-over, even once the lock is released.
    expect(detectFace).toHaveBeenCalledTimes(3);
    expect(screen.getByTestId('face-capture')).toHaveAttribute('data-face-detected', 'true');
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1500);
    });
    expect(detectFace).toHaveBeenCalledTimes(3);
  });

  it('waits for the video before the first detection', async () => {
    camera.readyState = 1;
    detectFace.mockResolvedValue(undefined);
    render(<FaceCapture onFaceDetected={vi.fn()} />);
    await frames(5);
    expect(detectFace).not.toHaveBeenCalled();
    camera.readyState = 4;
    await frames(3);
    expect(detectFace).toHaveBeenCalled();
  });

  it('keeps looking while the networks are missing, and stops when closed', async () => {
    detectFace.mockRejectedValue(new Error('SsdMobilenetv1 - load model before inference'));
    const onFace = vi.fn();
    const { unmount } = render(<FaceCapture onFaceDetected={onFace} />);
    await frames(5);
    const calls = detectFace.mock.calls.length;
    expect(calls).toBeGreaterThan(1);
    unmount();
    await frames(5);
    expect(detectFace).toHaveBeenCalledTimes(calls);
    expect(onFace).not.toHaveBeenCalled();
  });

  it('looks again when the photo of a found face cannot be encoded, and hands over the next one', async () => {
    camera.encodeFailures = 1;
    detectFace.mockResolvedValue(face(1));
    const onFace = vi.fn();
    const quiet = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    render(<FaceCapture onFaceDetected={onFace} />);
    await frames(5);
    expect(onFace).not.toHaveBeenCalled();
    expect(screen.getByTestId('face-capture')).toHaveAttribute('data-face-detected', 'false');
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1500);
    });
    await frames(5);
    expect(onFace).toHaveBeenCalledTimes(1);
    expect(onFace).toHaveBeenCalledWith({ descriptor, imageBase64: 'data:image/webp;base64,UklGRg==' });
    expect(detectFace).toHaveBeenCalledTimes(2);
    quiet.mockRestore();
  });

  it('hands over nothing when no still can be taken', async () => {
    camera.still = null;
    detectFace.mockResolvedValue(face(1));
    const onFace = vi.fn();
    render(<FaceCapture onFaceDetected={onFace} />);
    await frames(5);
    expect(onFace).not.toHaveBeenCalled();
  });

  it.each([
    [new DOMException('Requested device not found', 'NotFoundError'), 'Nenhuma câmera foi encontrada neste kelto.', 'NotFoundError'],
    [new DOMException('Permission denied', 'NotAllowedError'), 'O acesso à câmera foi negado.', 'NotAllowedError'],
    [
      new DOMException('Could not start video source', 'NotReadableError'),
      'A câmera está em uso por outro programa ou não respondeu.',
      'NotReadableError',
    ],
    [
      'getUserMedia is not implemented in this browser',
      'A câmera não pôde ser iniciada.',
      'getUserMedia is not implemented in this browser',
    ],
  ])('says the camera is unavailable instead of loading (%s)', async (error, reason, detail) => {
    camera.readyState = 0;
    camera.error = error;
    render(<FaceCapture onFaceDetected={vi.fn()} />);
    await frames(2);
    const alert = screen.getByRole('alert');
    expect(alert).toHaveTextContent('Câmera indisponível');
    expect(alert).toHaveTextContent(reason);
    // The browser's own words stay out of the operator's sight.
    expect(alert).not.toHaveTextContent(detail);
    expect(screen.queryByLabelText('Carregando câmera')).toBeNull();
  });

  it('shows the loading indicator while a camera starts', async () => {
    camera.readyState = 0;
    render(<FaceCapture onFaceDetected={vi.fn()} />);
    await frames(2);
    expect(screen.getByLabelText('Carregando câmera')).toBeInTheDocument();
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
