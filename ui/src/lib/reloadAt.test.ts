import { describe, expect, it, vi } from 'vitest';
import { reloadAt } from './reloadAt';

// A <video> showing a stream whose tracks record, with the player's pause, the order of events.
function liveVideo(events: string[], name: string) {
  const video = document.createElement('video');
  const track = { stop: vi.fn(() => events.push(`${name} stopped`)) };
  let source: unknown = { getTracks: () => [track] };
  Object.defineProperty(video, 'srcObject', {
    get: () => source,
    set: (value) => {
      source = value;
      events.push(`${name} detached`);
    },
  });
  video.pause = vi.fn(() => events.push(`${name} paused`));
  document.body.append(video);
  return { video, track };
}

describe('reloadAt', () => {
  it('pauses every live video, then detaches and stops its stream, before the page goes', async () => {
    const events: string[] = [];
    const first = liveVideo(events, 'login');
    const second = liveVideo(events, 'sensor');
    const recorded = document.createElement('video');
    recorded.src = 'clip.webm';
    recorded.pause = vi.fn(() => events.push('recorded paused'));
    document.body.append(recorded);
    const navigate = vi.fn((path: string) => events.push(`to ${path}`));

    reloadAt('/login', navigate);
    await vi.waitFor(() => expect(navigate).toHaveBeenCalledWith('/login'));

    expect(events.slice(0, 2).sort()).toEqual(['login paused', 'sensor paused']);
    expect(events.slice(2, 6).sort()).toEqual(['login detached', 'login stopped', 'sensor detached', 'sensor stopped']);
    expect(events.at(-1)).toBe('to /login');
    expect(events).not.toContain('recorded paused');
    expect(first.video.srcObject).toBeNull();
    expect(second.track.stop).toHaveBeenCalledTimes(1);
    document.body.replaceChildren();
  });

  it('goes at once when no camera is shown', async () => {
    const navigate = vi.fn();
    reloadAt('/login', navigate);
    await vi.waitFor(() => expect(navigate).toHaveBeenCalledWith('/login'));
  });
});
