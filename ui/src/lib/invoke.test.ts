import { afterEach, describe, expect, it, vi } from 'vitest';
import { invoke } from './invoke';

type Posted = { id: number; command: string; args: unknown };

// The channels the two kiosk windows give the page.
const channels = {
  webkit: (post: (message: Posted) => void) => {
    window.webkit = { messageHandlers: { kiosk: { postMessage: post } } };
  },
  webview2: (post: (message: Posted) => void) => {
    window.chrome = { webview: { postMessage: post } };
  },
};

afterEach(() => {
  delete window.webkit;
  delete window.chrome;
  vi.unstubAllGlobals();
});

describe.each(Object.entries(channels))('invoke over the %s channel', (_, install) => {
  it('posts the call and settles with the answer the host hands back for its id', async () => {
    const posted: Posted[] = [];
    install((message) => posted.push(message));
    const fetchSpy = vi.fn();
    vi.stubGlobal('fetch', fetchSpy);

    const weight = invoke<number>('get_scale_weight');
    const read = invoke('get', { input: { entity: 'config' } });
    expect(posted.map(({ command, args }) => ({ command, args }))).toEqual([
      { command: 'get_scale_weight', args: {} },
      { command: 'get', args: { input: { entity: 'config' } } },
    ]);
    const [first, second] = posted;
    expect(first.id).not.toBe(second.id);

    // Answers come back in any order; an id nobody waits for is ignored.
    window.__kioskResolve?.(second.id, false, 'Failed to fetch data from Strapi: 500');
    window.__kioskResolve?.(first.id, true, 1.5);
    window.__kioskResolve?.(first.id, true, 9);
    await expect(weight).resolves.toBe(1.5);
    await expect(read).rejects.toBe('Failed to fetch data from Strapi: 500');
    expect(fetchSpy).not.toHaveBeenCalled();
  });
});

describe('invoke outside the kiosk window', () => {
  it('calls the development host over HTTP', async () => {
    const fetchSpy = vi.fn(() => Promise.resolve(new Response(JSON.stringify({ ok: true, value: 'x' }))));
    vi.stubGlobal('fetch', fetchSpy);
    await expect(invoke('get_thermometer_data', { filePath: 'C:\\t' })).resolves.toBe('x');
    expect(fetchSpy).toHaveBeenCalledWith('/ipc', expect.objectContaining({ method: 'POST' }));
  });

  it('prefers WebKit when both channels are there, as only one host answers', () => {
    const webkit = vi.fn();
    const webview2 = vi.fn();
    channels.webkit(webkit);
    channels.webview2(webview2);
    void invoke('tare_scale');
    expect(webkit).toHaveBeenCalledTimes(1);
    expect(webview2).not.toHaveBeenCalled();
  });
});
