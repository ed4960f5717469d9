import type { StoredKitItem } from './KitsDatabase';

export type KitItemValues = Omit<StoredKitItem, 'id' | 'createdId'>;

// The data step's own fields.
export type KitItemInfo = Pick<KitItemValues, 'name' | 'shortName' | 'isPackage' | 'itemType' | 'packageType'>;

export function startValues(item?: Partial<StoredKitItem>): KitItemValues {
  return {
    name: item?.name ?? '',
    shortName: item?.shortName ?? '',
    supplier: item?.supplier ?? '',
    description: item?.description ?? '',
    itemType: item?.itemType,
    packageType: item?.packageType,
    isPackage: !!item?.isPackage,
    isImplantable: !!item?.isImplantable,
    weight: item?.weight ?? 0,
    weightMeasures: item?.weightMeasures ?? [],
    photo: item?.photo ?? '',
    amount: item?.amount ?? 0,
    barcode: item ? item.barcode : '',
  };
}

// A box has a package type and no item type, anything else the other way round: the field that
// the switch hid is cleared, so a box turned into an item keeps no stale package type.
export function withOneTypeField(info: KitItemInfo): KitItemInfo {
  return info.isPackage ? { ...info, itemType: undefined } : { ...info, packageType: undefined };
}
