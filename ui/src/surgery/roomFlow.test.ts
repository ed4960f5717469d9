import { describe, expect, it } from 'vitest';
import { chooseKits, clearRoomFlow, markKitWeighed, readRoomFlow, usedKitIds } from './roomFlow';

const kits = [{ id: 1 }, { id: 2 }, { id: 3 }];

describe('room flow state', () => {
  it('ignores what another surgery left behind', () => {
    localStorage.setItem('surgery-id', '7');
    localStorage.setItem('selected-kits', JSON.stringify([{ id: 1 }]));
    localStorage.setItem('checked-kits', JSON.stringify([1]));
    expect(readRoomFlow(8)).toEqual({ selected: [], checked: [] });
    expect(readRoomFlow(7)).toEqual({ selected: [{ id: 1 }], checked: ['1'] });
  });

  it("reads state written before the owner was recorded as no one's", () => {
    localStorage.setItem('checked-kits', JSON.stringify([1, 2]));
    expect(readRoomFlow(7).checked).toEqual([]);
  });

  it('starts a new surgery without the weighings of the last one, and keeps its own when choosing again', () => {
    localStorage.setItem('surgery-id', '7');
    localStorage.setItem('checked-kits', JSON.stringify([1]));
    chooseKits(8, [{ id: 1 }, { id: 2 }]);
    expect(readRoomFlow(8)).toEqual({ selected: [{ id: 1 }, { id: 2 }], checked: [] });

    markKitWeighed(2);
    markKitWeighed(2);
    chooseKits(8, [{ id: 2 }]);
    expect(readRoomFlow(8)).toEqual({ selected: [{ id: 2 }], checked: ['2'] });
  });

  it('counts as used only kits of the surgery that were both chosen and weighed', () => {
    chooseKits(8, [{ id: 1 }, { id: 2 }]);
    markKitWeighed(2);
    markKitWeighed(3);
    expect([...usedKitIds(readRoomFlow(8), kits)]).toEqual(['2']);
  });

  it('keeps two surgeries of one room apart while they are worked in turn', () => {
    chooseKits(8, [{ id: 1 }, { id: 2 }]);
    markKitWeighed(1, 8);
    // the room turns to surgery 9 before 8 is finished
    chooseKits(9, [{ id: 5 }]);
    markKitWeighed(5, 9);
    expect(readRoomFlow(8)).toEqual({ selected: [{ id: 1 }, { id: 2 }], checked: ['1'] });
    expect(readRoomFlow(9)).toEqual({ selected: [{ id: 5 }], checked: ['5'] });

    // back to 8: its second kit is weighed, and choosing again keeps its weighings
    markKitWeighed(2, 8);
    chooseKits(8, [{ id: 1 }, { id: 2 }]);
    expect(readRoomFlow(8).checked).toEqual(['1', '2']);

    // finishing 8 forgets only 8
    clearRoomFlow(8);
    expect(readRoomFlow(8)).toEqual({ selected: [], checked: [] });
    expect(readRoomFlow(9)).toEqual({ selected: [{ id: 5 }], checked: ['5'] });
  });

  it('clears every key of the flow at the end', () => {
    chooseKits(8, [{ id: 1 }]);
    localStorage.setItem('inspection-kit', '{"id":1}');
    clearRoomFlow(8);
    expect(['surgery-id', 'selected-kits', 'checked-kits', 'inspection-kit'].map((key) => localStorage.getItem(key))).toEqual([
      null,
      null,
      null,
      null,
    ]);
  });
});
