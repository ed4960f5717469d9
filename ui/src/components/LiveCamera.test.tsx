import { render, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { LiveCamera } from './LiveCamera';

// The real react-webcam over a camera whose stream, tracks and player record what is done to them.
function recordedCamera(events: string[]) {
  const track = { kind: 'video', stop: vi.fn(() => events.push('stopped')) };
  const stream = {
    getTracks: () => [track],
    getVideoTracks: () => [track],
    getAudioTracks: () => [],
    removeTrack: vi.fn(),
  };
  const shown = new WeakMap<HTMLMediaElement, unknown>();
  vi.spyOn(HTMLMediaElement.prototype, 'pause').mockImplementation(() => events.push('paused'));
  Object.defineProperty(HTMLMediaElement.prototype, 'srcObject', {
    configurable: true,
    get(this: HTMLMediaElement) {
      return shown.get(this) ?? null;
    },
    set(this: HTMLMediaElement, value: unknown) {
      shown.set(this, value);
      events.push(value === null ? 'detached' : 'shown');
    },
  });
  Object.defineProperty(navigator, 'mediaDevices', {
    configurable: true,
    value: { getUserMedia: vi.fn(() => Promise.resolve(stream)) },
  });
  return { track };
}

describe('LiveCamera', () => {
  afterEach(() => {
    vi.restoreAllMocks();
    Reflect.deleteProperty(HTMLMediaElement.prototype, 'srcObject');
    Reflect.deleteProperty(navigator, 'mediaDevices');
  });

  it('stops nothing while its video plays: paused as it unmounts, then detached and stopped', async () => {
    const events: string[] = [];
    const { track } = recordedCamera(events);
    const { unmount } = render(<LiveCamera audio={false} />);
    await waitFor(() => expect(events).toEqual(['shown']));

    unmount();
    expect(events).toEqual(['shown', 'paused']);
    await waitFor(() => expect(events).toEqual(['shown', 'paused', 'detached', 'stopped']));
    expect(track.stop).toHaveBeenCalledTimes(1);
  });

  it('unmounts before its camera has started without stopping anything twice', async () => {
    const events: string[] = [];
    const { track } = recordedCamera(events);
    const { unmount } = render(<LiveCamera audio={false} />);
    unmount();
    // The capture that comes after the unmount is stopped at once, never shown.
    await waitFor(() => expect(track.stop).toHaveBeenCalledTimes(1));
    expect(events).not.toContain('shown');
  });
});
