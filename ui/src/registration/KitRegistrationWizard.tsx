import { StepFrame } from '@/wizard';
import { KitFinalWeighing } from './KitFinalWeighing';
import { KitInfoForm } from './KitInfoForm';
import { KitInitialWeighing } from './KitInitialWeighing';
import { KitItemsStep } from './KitItemsStep';
import { KitPhotoStep } from './KitPhotoStep';
import { KitQrStep } from './KitQrStep';

// Everything before the last step lives in KitsDatabase, so an interrupted registration can be resumed.
export function KitRegistrationWizard() {
  return (
    <StepFrame>
      <KitQrStep />
      <KitInfoForm />
      <KitPhotoStep />
      <KitInitialWeighing />
      <KitItemsStep />
      <KitFinalWeighing />
    </StepFrame>
  );
}
