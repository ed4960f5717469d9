export { WeighingInspection, type WeighingInspectionProps, NO_KIT_MESSAGE, NO_FINAL_WEIGHT_MESSAGE } from './WeighingInspection';
export { DivergenceConfirmDialog, type DivergenceConfirmDialogProps, REASON_MESSAGE } from './DivergenceConfirmDialog';
export { INSPECTION_KIT_KEY, readInspectionKit, storeInspectionKit } from './inspectionKit';
export type { InspectedKit, InspectedItem } from './types';
