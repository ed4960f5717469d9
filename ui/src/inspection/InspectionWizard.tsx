import { StepFrame } from '@/wizard/StepFrame';
import { InspectionItemListStep } from './InspectionItemListStep';
import { InspectionQrStep } from './InspectionQrStep';
import { InspectionRunProvider } from './inspectionRun';
import { InspectionWeighingStep } from './InspectionWeighingStep';
import { LabelPrintStep } from './LabelPrintStep';

// Scan, tick off the items, weigh, print the label.
export function InspectionWizard() {
  return (
    <InspectionRunProvider steps={{ items: 2, weighing: 3 }}>
      <StepFrame>
        <InspectionQrStep />
        <InspectionItemListStep />
        <InspectionWeighingStep />
        <LabelPrintStep />
      </StepFrame>
    </InspectionRunProvider>
  );
}
