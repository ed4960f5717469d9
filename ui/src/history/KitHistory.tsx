import { StepFrame } from '@/wizard/StepFrame';
import { KitHistoryQrStep } from './KitHistoryQrStep';
import { KitHistoryView } from './KitHistoryView';

export function KitHistory() {
  return (
    <StepFrame>
      <KitHistoryQrStep />
      <KitHistoryView />
    </StepFrame>
  );
}

export default KitHistory;
