// How the print dialog of a label ended. In the Linux kiosk window the shell tells the page
// (window.__kioskPrinted) once WebKit has sent the label to the printer, or once the dialog was
// cancelled or the print failed. A browser tells nothing of the kind, nor does WebView2's print
// dialog in the Windows window: there a closed dialog counts as printed (also in development and
// the browser tests).
export type PrintOutcome = 'printed' | 'cancelled' | 'failed';

declare global {
  interface Window {
    __kioskPrinted?: (outcome: unknown) => void;
  }
}

const waiting: Array<(outcome: PrintOutcome) => void> = [];

function asOutcome(value: unknown): PrintOutcome {
  return value === 'printed' || value === 'cancelled' ? value : 'failed';
}

if (typeof window !== 'undefined') {
  window.__kioskPrinted = (outcome) => waiting.shift()?.(asOutcome(outcome));
}

function inKioskWindow(): boolean {
  return Boolean(window.webkit?.messageHandlers?.kiosk);
}

// print() returns when the dialog has closed, and the page's thread waits meanwhile. The Windows
// window learns nothing of the dialog from WebView2, so the page tells it, lest its watchdog take
// the wait for a hang and replace the page.
function printTellingTheWindowsWindow(target: Window): void {
  const windowsHost = window.chrome?.webview;
  windowsHost?.postMessage({ printDialog: 'open' });
  try {
    target.print();
  } finally {
    windowsHost?.postMessage({ printDialog: 'closed' });
  }
}

// Prints the frame's document and resolves with what became of it.
export function printFrame(frame: HTMLIFrameElement): Promise<PrintOutcome> {
  const target = frame.contentWindow;
  if (!target) return Promise.resolve('failed');
  if (!inKioskWindow()) {
    printTellingTheWindowsWindow(target);
    return Promise.resolve('printed');
  }
  // Waiting before print() starts: the shell may answer while the dialog still blocks the page.
  const outcome = new Promise<PrintOutcome>((resolve) => waiting.push(resolve));
  target.print();
  return outcome;
}
