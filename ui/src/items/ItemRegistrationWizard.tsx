import { StepFrame } from '@/wizard/StepFrame';
import { ItemInfoForm } from './ItemInfoForm';
import { ItemPhotoStep } from './ItemPhotoStep';
import { ItemQrStep } from './ItemQrStep';
import { ItemWeighingStep } from './ItemWeighingStep';

export function ItemRegistrationWizard() {
  return (
    <StepFrame>
      <ItemQrStep />
      <ItemInfoForm />
      <ItemPhotoStep />
      <ItemWeighingStep />
    </StepFrame>
  );
}
