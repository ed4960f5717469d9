// The kit-log type codes; "location" and "status" double as the kit fields a transition changes.
export const KitLogCode = {
  Created: 'created',
  Modified: 'modified',
  Checking: 'checking',
  Status: 'status',
  Location: 'location',
  StockEntry: 'stock-entry',
  StockOut: 'stock-out',
  Reservation: 'reservation',
  Releasement: 'releasement',
  FinishedSurgery: 'finished-surgery',
  Deleted: 'deleted',
} as const;
export type KitLogCode = (typeof KitLogCode)[keyof typeof KitLogCode];

// Ids of the three fixed records of the locations collection; every other place is read at run time.
export const KitLocation = { Cleaning: 1, Inspection: 2, Stock: 3 } as const;
export type KitLocation = (typeof KitLocation)[keyof typeof KitLocation];

export const KitStatus = {
  Available: 1,
  InUse: 2,
  InTransportation: 3,
  Sterilization: 4,
  Purge: 5,
  StockReturn: 6,
  Reserved: 7,
  Initial: 8,
  Inspection: 9,
} as const;
export type KitStatus = (typeof KitStatus)[keyof typeof KitStatus];
