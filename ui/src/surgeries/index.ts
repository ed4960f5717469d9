// Pieces shared with the kit-movement screens.
export { toCalendarEvent } from './toCalendarEvent';
export { SurgeryDetails } from './SurgeryDetails';
export { ReservedKitsGrid } from './ReservedKitsGrid';
export { SurgeriesDatabase, surgeriesDb, type SurgeryRelease, type SurgeryChecked, type PendingReservation } from './SurgeriesDatabase';
export type { SurgeryEvent, SurgeryRecord, SurgeryResource, SurgeryKit, NamedRecord } from './types';
