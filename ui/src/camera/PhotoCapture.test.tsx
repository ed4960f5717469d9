import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PhotoCapture } from './PhotoCapture';
import { cameraErrorReason } from './cameraError';

const getUserMedia = vi.fn();

beforeEach(() => {
  getUserMedia.mockReset();
  Object.defineProperty(navigator, 'mediaDevices', { configurable: true, value: { getUserMedia } });
});
afterEach(() => {
  vi.useRealTimers();
});

describe('PhotoCapture', () => {
  it('names the camera failure instead of waiting for a picture', async () => {
    getUserMedia.mockRejectedValue(Object.assign(new Error('Permission denied'), { name: 'NotAllowedError' }));
    render(<PhotoCapture onCrop={() => {}} />);
    const alert = await screen.findByRole('alert');
    expect(alert).toHaveTextContent('Câmera indisponível');
    expect(alert).toHaveTextContent('O acesso à câmera foi negado.');
    expect(alert).not.toHaveTextContent(/NotAllowedError|Permission denied/);
    expect(screen.getByRole('button', { name: 'Fotografar' })).toBeDisabled();
  });

  it('asks the scale camera of the settings, at 16:9 and without sound', async () => {
    localStorage.setItem('config', JSON.stringify({ balance_camera: 'camera-2' }));
    getUserMedia.mockReturnValue(new Promise(() => {}));
    render(<PhotoCapture onCrop={() => {}} />);
    await vi.waitFor(() => expect(getUserMedia).toHaveBeenCalled());
    // Sound is not asked for at all.
    expect(getUserMedia.mock.calls[0][0]).toEqual({
      video: { width: { ideal: 1920 }, aspectRatio: 16 / 9, deviceId: { exact: 'camera-2' } },
    });
  });

  it('says "Câmera indisponível" when the scale camera of the settings is not there', async () => {
    localStorage.setItem('config', JSON.stringify({ balance_camera: 'camera-gone' }));
    getUserMedia.mockImplementation(async (constraints: { video: { deviceId?: unknown } }) => {
      // What a browser does with a device it does not have: a demand fails, a preference gives another camera.
      if (typeof constraints.video.deviceId === 'object')
        throw Object.assign(new Error('Invalid constraint'), { name: 'OverconstrainedError' });
      return new Promise(() => {});
    });
    vi.spyOn(console, 'error').mockImplementation(() => {});
    render(<PhotoCapture onCrop={() => {}} />);
    expect(await screen.findByRole('alert')).toHaveTextContent('Câmera indisponível');
    expect(screen.getByRole('button', { name: 'Fotografar' })).toBeDisabled();
  });

  it('counts down and, without a camera picture, stays on the live view', async () => {
    vi.useFakeTimers();
    getUserMedia.mockReturnValue(new Promise(() => {}));
    const onCrop = vi.fn();
    render(<PhotoCapture onCrop={onCrop} />);
    const button = screen.getByRole('button', { name: 'Fotografar' });
    fireEvent.click(button);
    expect(button).toHaveTextContent('3');
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1000);
    });
    expect(button).toHaveTextContent('2');
    await act(async () => {
      await vi.advanceTimersByTimeAsync(500);
    });
    expect(screen.getByRole('button', { name: 'Fotografar' })).not.toHaveTextContent(/\d/);
    expect(screen.queryByRole('button', { name: 'Descartar foto' })).toBeNull();
    expect(onCrop).not.toHaveBeenCalled();
  });
});

describe('cameraErrorReason', () => {
  it.each([
    [
      Object.assign(new Error('Could not start video source'), { name: 'NotReadableError' }),
      'A câmera está em uso por outro programa ou não respondeu.',
    ],
    [{ name: 'OverconstrainedError', message: 'Invalid constraint' }, 'Nenhuma câmera foi encontrada neste kelto.'],
    ['getUserMedia is not implemented in this browser', 'A câmera não pôde ser iniciada.'],
    [undefined, 'A câmera não pôde ser iniciada.'],
  ])('%s', (error, reason) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(cameraErrorReason(error)).toBe(reason);
  });
});
