export { StepFrame } from './StepFrame';
export { QrReader, useQrReader, CODE_PAUSE_MS, CODE_HOLD_MS } from './QrReader';
export { PickListStep, withoutIds, canContinue, siblingStep, type PickRecord, type PickListStepProps } from './PickListStep';
