import { StepFrame } from '@/wizard/StepFrame';
import { InspectionQrStep } from './InspectionQrStep';
import { InspectionRunProvider } from './inspectionRun';
import { InspectionWeighingStep } from './InspectionWeighingStep';

// Scan and weigh only; the weighing ends at the dashboard.
export function LightInspectionWizard() {
  return (
    <InspectionRunProvider steps={{ weighing: 2 }}>
      <StepFrame>
        <InspectionQrStep />
        <InspectionWeighingStep light />
      </StepFrame>
    </InspectionRunProvider>
  );
}
