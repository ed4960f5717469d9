import { forwardRef, useImperativeHandle } from 'react';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { PhotoCapture } from './PhotoCapture';

// A camera that always has a picture, and a cropper the test makes ready (or fail) when it wants:
// what lies between the shutter and the first crop is what the operator waits through.
const STILL = 'data:image/jpeg;base64,/9j/AA==';
const crop = vi.hoisted(() => ({
  props: undefined as undefined | { ready?: () => void; onError?: () => void },
  canvas: undefined as undefined | { width: number; height: number; toDataURL: () => string },
}));

vi.mock('@/components/LiveCamera', () => ({
  LiveCamera: forwardRef(function FakeCamera(_props, ref) {
    useImperativeHandle(ref, () => ({ getScreenshot: () => STILL }), []);
    return <video />;
  }),
}));

vi.mock('react-cropper', () => ({
  Cropper: forwardRef(function FakeCropper(props: { ready?: () => void; onError?: () => void }, ref) {
    crop.props = props;
    useImperativeHandle(ref, () => ({ cropper: { getCroppedCanvas: () => crop.canvas } }), []);
    return <div data-testid="cropper" />;
  }),
}));

async function shoot() {
  vi.useFakeTimers();
  fireEvent.click(screen.getByRole('button', { name: 'Fotografar' }));
  await act(async () => {
    await vi.advanceTimersByTimeAsync(1500);
  });
  // The still is taken once the loader has been drawn (a frame later).
  expect(screen.getByRole('status')).toHaveTextContent('Preparando a foto…');
  await act(async () => {
    await vi.advanceTimersByTimeAsync(100);
  });
  vi.useRealTimers();
  await screen.findByTestId('cropper');
}

beforeEach(() => {
  crop.props = undefined;
  crop.canvas = { width: 16, height: 9, toDataURL: () => 'data:image/png;base64,iVBORw0KGgo=' };
});

describe('PhotoCapture while the taken picture is prepared', () => {
  it('shows that it is working from the shutter until the first crop, which the owner then gets', async () => {
    const onCrop = vi.fn();
    const setOpen = vi.fn();
    render(<PhotoCapture onCrop={onCrop} setOpen={setOpen} />);
    await shoot();
    expect(screen.getByRole('status')).toHaveTextContent('Preparando a foto…');
    expect(onCrop).not.toHaveBeenCalled();
    act(() => crop.props?.ready?.());
    expect(screen.queryByRole('status')).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(onCrop).toHaveBeenCalledWith('data:image/png;base64,iVBORw0KGgo=');
    expect(setOpen).toHaveBeenLastCalledWith(false);
  });

  it.each([
    ['the still cannot be decoded', () => crop.props?.onError?.()],
    [
      'the cropper gives an empty region',
      () => {
        crop.canvas = { width: 0, height: 0, toDataURL: () => 'data:,' };
        crop.props?.ready?.();
      },
    ],
  ])('says so when %s, and a discard goes back to the camera', async (_case, fail) => {
    const onCrop = vi.fn();
    render(<PhotoCapture onCrop={onCrop} />);
    await shoot();
    act(fail);
    expect(screen.queryByRole('status')).toBeNull();
    expect(screen.getByRole('alert')).toHaveTextContent('Não foi possível preparar a foto.');
    expect(onCrop).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'Descartar foto' }));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByRole('button', { name: 'Fotografar' })).toBeEnabled();
  });
});
