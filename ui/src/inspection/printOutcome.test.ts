import { afterEach, describe, expect, it, vi } from 'vitest';
import { printFrame } from './printOutcome';

function frameWithPrint(print: () => void) {
  return { contentWindow: { print } } as unknown as HTMLIFrameElement;
}

afterEach(() => {
  delete window.webkit;
  delete window.chrome;
});

describe('printFrame', () => {
  it('waits in the Linux window for the shell to tell how the dialog ended', async () => {
    window.webkit = { messageHandlers: { kiosk: { postMessage: () => undefined } } };
    const print = vi.fn(() => window.__kioskPrinted?.('cancelled'));
    await expect(printFrame(frameWithPrint(print))).resolves.toBe('cancelled');
    expect(print).toHaveBeenCalledTimes(1);
  });

  // WebView2's print dialog tells the shell nothing: waiting for the shell would never end.
  it('counts a closed dialog as printed in the Windows window, as in a browser', async () => {
    window.chrome = { webview: { postMessage: () => undefined } };
    const print = vi.fn();
    await expect(printFrame(frameWithPrint(print))).resolves.toBe('printed');
    expect(print).toHaveBeenCalledTimes(1);
  });

  // Its watchdog would take the page's wait on the dialog for a hang.
  it('tells the Windows window while the dialog is up, also when print() throws', async () => {
    const told: unknown[] = [];
    window.chrome = { webview: { postMessage: (message) => told.push(message) } };
    const print = vi.fn(() => told.push('print'));
    await printFrame(frameWithPrint(print));
    expect(told).toEqual([{ printDialog: 'open' }, 'print', { printDialog: 'closed' }]);
    told.length = 0;
    expect(() =>
      printFrame(
        frameWithPrint(() => {
          throw new Error('no printer');
        }),
      ),
    ).toThrow('no printer');
    expect(told).toEqual([{ printDialog: 'open' }, { printDialog: 'closed' }]);
  });
});
