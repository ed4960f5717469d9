// Where toasts go while a modal dialog is open: their usual column at the top right would lie over
// the dialog's close button and first fields on a narrow screen. The dialog's box is avoided, and
// the frame's greeting stays clear, since toasts never move up into the header.

export type Box = { left: number; top: number; right: number; bottom: number };
export type View = { width: number; height: number };
// `null`: the usual place; otherwise the toasts' top edge and width, in pixels.
export type ToastRoom = { top: number; width: number } | null;

const TOAST_WIDTH = 356;
const RIGHT_MARGIN = 24;
const GAP = 8;
// A front toast of two or three lines with the folded stack behind it.
const STACK_HEIGHT = 104;
// Narrower than this, a toast's text breaks into too many lines to read at a glance.
const NARROWEST = 240;

const overlaps = (a: Box, b: Box) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

export function toastRoom(dialog: Box | null, view: View, usualTop: number): ToastRoom {
  if (!dialog) return null;
  const right = view.width - RIGHT_MARGIN;
  const usual = { left: right - TOAST_WIDTH, top: usualTop, right, bottom: usualTop + STACK_HEIGHT };
  if (!overlaps(usual, dialog)) return null;
  const below = dialog.bottom + GAP;
  if (view.height - GAP - below >= STACK_HEIGHT) return { top: below, width: TOAST_WIDTH };
  const beside = right - dialog.right - GAP;
  if (beside >= NARROWEST) return { top: usualTop, width: Math.min(beside, TOAST_WIDTH) };
  // A dialog that fills the window leaves no room: its bottom edge, where the stack covers the
  // least of it, and always whole in the window.
  return { top: Math.max(usualTop, Math.min(below, view.height - GAP - STACK_HEIGHT)), width: TOAST_WIDTH };
}
