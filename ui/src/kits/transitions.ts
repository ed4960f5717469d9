import { KitLocation, KitStatus } from './codes';
import { fetchLocations } from './reads';
import type { KitTransition } from './types';

export const KitTransitions = {
  Cleaning: { location: KitLocation.Cleaning, status: KitStatus.Initial, notify: [KitLocation.Inspection] },
  Inspection: { location: KitLocation.Inspection, status: KitStatus.Inspection, notify: [KitLocation.Stock] },
  InspectionPrintTag: { status: KitStatus.Sterilization },
  // Read afresh each time, so the notify list names the places that exist now; rejects when the read fails.
  async StockEntry(): Promise<KitTransition> {
    const locations = await fetchLocations();
    return { location: KitLocation.Stock, status: KitStatus.Available, notify: locations.map((l) => Number(l.id)) };
  },
  StockOut: (cleanAreaId: number): KitTransition => ({ location: cleanAreaId, status: KitStatus.Reserved, notify: [cleanAreaId] }),
  CleanArea: (roomId: number): KitTransition => ({ status: KitStatus.InTransportation, notify: [roomId] }),
  SurgeryRoomKitEntry: (roomId: number): KitTransition => ({ location: roomId, status: KitStatus.InUse }),
  SurgeryRoomUsedKit: { location: KitLocation.Cleaning, status: KitStatus.Purge, notify: [KitLocation.Cleaning] },
  SurgeryRoomUnusedKit: { location: KitLocation.Stock, status: KitStatus.StockReturn, notify: [KitLocation.Stock] },
} satisfies Record<string, KitTransition | ((...args: never[]) => KitTransition | Promise<KitTransition>)>;
