import { describe, expect, it } from 'vitest';
import { kitItemCreateBody as editedKitItemBody } from '@/editing/kitItemBodies';
import { itemCreateBody } from '@/items/createItem';
import { kitCreateBody, kitItemCreateBody } from '@/kitSteps/kitBodies';
import { reservationBody } from '@/schedule/reservationRecords';
import { BOOLEAN_FIELDS, createBody, type CreatedEntity } from './recordFlags';

const ITEM = { name: 'Pinça', shortName: 'P', supplier: '', description: '' };

// Each create the page makes, from a record as its screen leaves it (flags unset, or set by the screen).
const creates: [string, CreatedEntity, () => Record<string, unknown>, Record<string, boolean>][] = [
  ['kit registration', 'kits', () => kitCreateBody({ name: 'Kit', barcode: '76656c6d01' }), { hasWeightDivergence: false }],
  [
    'kit item registration',
    'kit-items',
    () => kitItemCreateBody({ ...ITEM, isPackage: true } as never, 4),
    { isPackage: true, isImplantable: false },
  ],
  [
    'kit item added by editing',
    'kit-items',
    () => editedKitItemBody({ kitId: 4, new: 1, name: 'Nova', isImplantable: true }),
    { isPackage: false, isImplantable: true },
  ],
  ['item registration', 'items', () => itemCreateBody({ id: 1, name: 'Tesoura' }), {}],
  [
    'reservation',
    'surgeries',
    () => createBody('surgeries', reservationBody({ new: 1, name: 'Artroplastia' }, [2])),
    { isCancelled: false, isChecked: false, kitsReleased: false },
  ],
];

describe('create bodies', () => {
  it.each(creates)('%s names every flag of its collection', (_name, entity, body, flags) => {
    const sent = body();
    expect(Object.keys(flags).sort()).toEqual([...BOOLEAN_FIELDS[entity]].sort());
    expect(sent).toMatchObject(flags);
  });

  it('keeps a flag the screen set to true, and turns a missing or null one into false', () => {
    expect(createBody('surgeries', { name: 'X', isChecked: true, kitsReleased: null })).toEqual({
      name: 'X',
      isChecked: true,
      kitsReleased: false,
      isCancelled: false,
    });
  });
});
