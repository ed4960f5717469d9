import { useEffect, useLayoutEffect, useRef, useState } from 'react';

export const CODE_PAUSE_MS = 500;
export const CODE_HOLD_MS = 1000;

function isTextField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName);
}

// Turns the keystrokes of a keyboard-wedge reader into codes: Enter ends a code at once,
// otherwise a pause of CODE_PAUSE_MS after the last key does.
export function QrReader(): string | undefined {
  const [qrCode, setQrCode] = useState<string>();
  const buffer = useRef('');
  const lastKeyAt = useRef(0);
  const pauseTimer = useRef<ReturnType<typeof setTimeout>>();

  // Listening from the moment the step is on the screen: a code read as it appears (a reader
  // fires at once, and a passive effect may run only after the first paint) is not lost.
  useLayoutEffect(() => {
    const flush = () => {
      const code = buffer.current.trim();
      buffer.current = '';
      if (code) setQrCode(code);
    };
    // Re-checks the pause when it fires: a key that arrived just before the timer
    // pushes the end of the code back instead of leaving it in the buffer.
    const waitForPause = () => {
      clearTimeout(pauseTimer.current);
      const remaining = CODE_PAUSE_MS - (Date.now() - lastKeyAt.current);
      pauseTimer.current = setTimeout(
        () => {
          if (!buffer.current) return;
          if (Date.now() - lastKeyAt.current >= CODE_PAUSE_MS) flush();
          else waitForPause();
        },
        Math.max(remaining, 0),
      );
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Enter') {
        if (buffer.current.trim()) {
          clearTimeout(pauseTimer.current);
          flush();
          // The Enter that ends a code is the reader's, not a press of whatever button was last
          // tapped (a menu entry would otherwise open its screen again over the scan).
          if (!isTextField(event.target)) event.preventDefault();
        }
        return;
      }
      if (event.key.length !== 1) return;
      buffer.current += event.key;
      lastKeyAt.current = Date.now();
      waitForPause();
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
      clearTimeout(pauseTimer.current);
    };
  }, []);

  useEffect(() => {
    if (qrCode === undefined) return;
    const reset = setTimeout(() => setQrCode(undefined), CODE_HOLD_MS);
    return () => clearTimeout(reset);
  }, [qrCode]);

  return qrCode;
}

export const useQrReader = QrReader;
