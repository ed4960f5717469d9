import { PickListStep } from '@/wizard/PickListStep';
import { useInspectionRun, useRunKit } from './inspectionRun';

// Every item of the kit must be moved across before the weighing.
export function InspectionItemListStep() {
  const kit = useRunKit();
  const run = useInspectionRun();
  if (!kit) return null;
  return <PickListStep data={kit.kitItems ?? []} nextstep={3} requiredAll onSubmit={() => run.markItemsChecked()} />;
}
