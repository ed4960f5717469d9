import { useEffect, useState } from 'react';
import { toastRoom, type ToastRoom } from './toastRoom';

// Open dialogs and popovers: Radix's (which mark their state) and PrimeReact's dialogs. A popover
// over the toasts' column moves them as a dialog does.
const OPEN_DIALOG = '[role="dialog"][data-state="open"], [role="alertdialog"][data-state="open"], .p-dialog[role="dialog"]';

function openDialog(): HTMLElement | null {
  const dialogs = [...document.querySelectorAll<HTMLElement>(OPEN_DIALOG)].filter((dialog) => dialog.getClientRects().length > 0);
  // The last one opened lies on top and is the one the operator works in.
  return dialogs.at(-1) ?? null;
}

function usualTop(): number {
  return parseFloat(getComputedStyle(document.documentElement).getPropertyValue('--toast-top')) || 8;
}

const same = (a: ToastRoom, b: ToastRoom) => a === b || (a !== null && b !== null && a.top === b.top && a.width === b.width);

// Follows the open dialogs (they come and go, and grow with their steps) and the window's size.
export function useToastRoom(): ToastRoom {
  const [room, setRoom] = useState<ToastRoom>(null);
  useEffect(() => {
    if (typeof MutationObserver !== 'function' || typeof ResizeObserver !== 'function') return;
    let watched: Element | null = null;
    const sizes = new ResizeObserver(() => place());
    function place() {
      const dialog = openDialog();
      if (dialog !== watched) {
        if (watched) sizes.unobserve(watched);
        if (dialog) sizes.observe(dialog);
        watched = dialog;
      }
      const next = toastRoom(dialog?.getBoundingClientRect() ?? null, { width: innerWidth, height: innerHeight }, usualTop());
      setRoom((current) => (same(current, next) ? current : next));
    }
    const changes = new MutationObserver(place);
    changes.observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ['data-state'] });
    addEventListener('resize', place);
    place();
    return () => {
      changes.disconnect();
      sizes.disconnect();
      removeEventListener('resize', place);
    };
  }, []);
  return room;
}
