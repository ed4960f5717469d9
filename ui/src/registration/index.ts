export { PhotoCapture, type PhotoCaptureProps } from './PhotoCapture';
export { WeighingStep, type WeighingStepProps } from './WeighingStep';
export { median, withinTolerance, checkRemoval, isLightObject, WEIGHING_TOLERANCE } from './weighing';
