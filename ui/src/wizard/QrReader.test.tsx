import { act, renderHook } from '@testing-library/react';
import { createRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { QrReader } from './QrReader';

function press(keys: string[]) {
  for (const key of keys) act(() => void window.dispatchEvent(new KeyboardEvent('keydown', { key })));
}

function typeText(text: string) {
  press([...text]);
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('QrReader', () => {
  it('ends a code at once on Enter, trimmed, and forgets it a second later', () => {
    const { result } = renderHook(() => QrReader());
    typeText('  76656c6d01 ');
    expect(result.current).toBeUndefined();
    press(['Enter']);
    expect(result.current).toBe('76656c6d01');
    act(() => void vi.advanceTimersByTime(999));
    expect(result.current).toBe('76656c6d01');
    act(() => void vi.advanceTimersByTime(1));
    expect(result.current).toBeUndefined();
  });

  it('ends a code without Enter after a pause of 500 ms', () => {
    const { result } = renderHook(() => QrReader());
    typeText('ABC');
    act(() => void vi.advanceTimersByTime(499));
    expect(result.current).toBeUndefined();
    act(() => void vi.advanceTimersByTime(1));
    expect(result.current).toBe('ABC');
  });

  it('keeps collecting while keys come faster than the pause', () => {
    const { result } = renderHook(() => QrReader());
    for (const key of 'KIT-9') {
      press([key]);
      act(() => void vi.advanceTimersByTime(300));
    }
    expect(result.current).toBeUndefined();
    act(() => void vi.advanceTimersByTime(200));
    expect(result.current).toBe('KIT-9');
  });

  it('does not leave a code in the buffer when the timer fires exactly 500 ms after the key', () => {
    const { result } = renderHook(() => QrReader());
    typeText('X1');
    // The timer and the clock agree to the millisecond: elapsed is exactly the pause.
    act(() => void vi.advanceTimersByTime(500));
    expect(result.current).toBe('X1');
    act(() => void vi.advanceTimersByTime(1000));
    typeText('Y2');
    act(() => void vi.advanceTimersByTime(500));
    expect(result.current).toBe('Y2');
  });

  it('ignores named keys and gives no code for blanks and Enter', () => {
    const { result } = renderHook(() => QrReader());
    press(['Shift', 'Backspace', ' ', ' ', 'Enter']);
    expect(result.current).toBeUndefined();
    act(() => void vi.advanceTimersByTime(2000));
    expect(result.current).toBeUndefined();
    press(['Shift', 'a', 'Shift', 'B', 'Enter']);
    expect(result.current).toBe('aB');
  });

  it('gives the same code read twice within a second only once', () => {
    const seen: (string | undefined)[] = [];
    renderHook(() => {
      const code = QrReader();
      if (seen.length === 0 || seen[seen.length - 1] !== code) seen.push(code);
      return code;
    });
    typeText('K1');
    press(['Enter']);
    act(() => void vi.advanceTimersByTime(400));
    typeText('K1');
    press(['Enter']);
    act(() => void vi.advanceTimersByTime(1000));
    expect(seen).toEqual([undefined, 'K1', undefined]);
  });

  it('keeps the Enter that ends a code from pressing the focused button, and leaves other Enters alone', () => {
    const { result } = renderHook(() => QrReader());
    const button = document.createElement('button');
    document.body.append(button);
    const enterOn = (target: HTMLElement) => {
      const event = new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true });
      act(() => void target.dispatchEvent(event));
      return event.defaultPrevented;
    };
    for (const key of 'K7') act(() => void button.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true })));
    expect(enterOn(button)).toBe(true);
    expect(result.current).toBe('K7');
    // no code was being read: an Enter of the operator's own stays a press
    act(() => void vi.advanceTimersByTime(1000));
    expect(enterOn(button)).toBe(false);

    const field = document.createElement('input');
    document.body.append(field);
    for (const key of 'K8') act(() => void field.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true })));
    expect(enterOn(field)).toBe(false);
    expect(result.current).toBe('K8');
    button.remove();
    field.remove();
  });

  it('stops listening when its owner goes away', () => {
    const { result, unmount } = renderHook(() => QrReader());
    unmount();
    typeText('Z');
    press(['Enter']);
    expect(result.current).toBeUndefined();
  });
});

describe('QrReader as its step appears', () => {
  it('reads a code whose keys arrive as soon as the step is on the screen, before passive effects run', async () => {
    vi.useRealTimers();
    const actEnvironment = (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT;
    (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false;
    const container = document.createElement('div');
    document.body.append(container);
    function Step() {
      const code = QrReader();
      return <p>{code ?? 'Leitura do QR Code'}</p>;
    }
    // A reader fires the moment the step is drawn: in the microtask after React has put it in
    // the page, before the task that runs the passive effects.
    const observer = new MutationObserver(() => {
      observer.disconnect();
      for (const key of [...'76656c6d02', 'Enter']) window.dispatchEvent(new KeyboardEvent('keydown', { key }));
    });
    observer.observe(container, { childList: true, subtree: true });
    const root = createRoot(container);
    try {
      root.render(<Step />);
      await vi.waitFor(() => expect(container.textContent).toBe('76656c6d02'), { timeout: 10_000 });
    } finally {
      observer.disconnect();
      root.unmount();
      container.remove();
      (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = actEnvironment;
    }
  });
});
