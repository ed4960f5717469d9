import { describe, expect, it } from 'vitest';
import { toastRoom, type Box } from './toastRoom';

// Below the header and the module menu, as the main layout places them.
const TOP = 159;
const box = (left: number, top: number, right: number, bottom: number): Box => ({ left, top, right, bottom });

describe('toastRoom', () => {
  it.each([
    { what: 'no dialog', view: { width: 1024, height: 768 }, dialog: null, room: null },
    // The kit item dialog at 1920x1080 leaves the top right free.
    { what: 'a wide screen beside the dialog', view: { width: 1920, height: 1080 }, dialog: box(512, 240, 1408, 840), room: null },
    // A short confirmation in the middle lies below the usual column.
    { what: 'a small dialog below the column', view: { width: 1024, height: 768 }, dialog: box(256, 300, 768, 470), room: null },
    // The kit item dialog at 1024x768: under it, where the close button is out of reach.
    {
      what: 'a tall dialog with room below',
      view: { width: 1024, height: 768 },
      dialog: box(64, 156, 960, 612),
      room: { top: 620, width: 356 },
    },
    // Room at the side only: the column narrows to it.
    { what: 'room beside only', view: { width: 1280, height: 800 }, dialog: box(64, 40, 960, 740), room: { top: TOP, width: 288 } },
    { what: 'room beside wider than a toast', view: { width: 1600, height: 800 }, dialog: box(200, 40, 1100, 760), room: null },
    // Filling the window: at its bottom edge, whole in the window.
    {
      what: 'a dialog filling the window',
      view: { width: 1024, height: 768 },
      dialog: box(64, 19, 960, 749),
      room: { top: 656, width: 356 },
    },
  ])('$what', ({ view, dialog, room }) => {
    expect(toastRoom(dialog, view, TOP)).toEqual(room);
  });
});
