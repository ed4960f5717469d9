export { KitLogCode, KitLocation, KitStatus } from './codes';
export type { KitRef, KitTransition, KitField } from './types';
export { KitTransitions } from './transitions';
export { applyKitTransition, saveKitField } from './applyKitTransition';
export { logKitEvent } from './logKitEvent';
export { applyArrivalTransition } from './applyArrivalTransition';
export { fetchKitLogType, fetchLocations, type KitLogType, type LocationRecord } from './reads';
export { KitCard, itemCountText, type KitCardProps } from './KitCard';
export { KitScanList, type KitScanListProps, type ScanKit } from './KitScanList';
