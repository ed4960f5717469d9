import { render, screen } from '@testing-library/react';
import { useEffect } from 'react';
import { describe, expect, it, vi } from 'vitest';

// The stand-in camera fails at once with the error the test sets, or never answers.
const camera: { error?: unknown } = {};
vi.mock('react-webcam', () => ({
  default: function FakeWebcam({ onUserMediaError }: { onUserMediaError?: (error: unknown) => void }) {
    useEffect(() => {
      if (camera.error) onUserMediaError?.(camera.error);
      // once, as a real camera answers once
      // eslint-disable-next-line react-hooks/exhaustive-deps
    }, []);
    return <video />;
  },
}));

const { CameraPreview } = await import('./CameraPreview');
const form = { setValue: vi.fn() } as never;

describe('CameraPreview', () => {
  it.each([
    ['no camera chosen', undefined, undefined, 'Sem câmera', false],
    ['a camera that starts', 'cam-a', undefined, undefined, true],
    [
      'a camera that fails',
      'cam-a',
      new DOMException('Invalid constraint', 'OverconstrainedError'),
      'Nenhuma câmera foi encontrada neste kelto.',
      false,
    ],
  ])('%s', async (_case, deviceId, error, text, loading) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    camera.error = error;
    render(<CameraPreview form={form} fieldName="login_camera" fieldLabel="Câmera login" deviceId={deviceId} />);
    if (text) expect(await screen.findByText(text)).toBeInTheDocument();
    expect(screen.queryAllByRole('status')).toHaveLength(loading ? 1 : 0);
    expect(document.body).not.toHaveTextContent(/OverconstrainedError|Invalid constraint/);
  });
});
