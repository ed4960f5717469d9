import { HeartbeatLoader } from '@/components/HeartbeatLoader';
import { StepFrame } from '@/wizard/StepFrame';
import { KitEditFinalWeighing } from './KitEditFinalWeighing';
import { KitEditItemsStep } from './KitEditItemsStep';
import { useEditedKit } from './useEditedKit';

export function KitEditItemsScreen() {
  const { kit } = useEditedKit();
  // The step routes are there at once; each step waits for the kit.
  if (!kit) {
    return (
      <StepFrame>
        <HeartbeatLoader />
        <HeartbeatLoader />
      </StepFrame>
    );
  }
  const kitId = Number(kit.id);
  return (
    <StepFrame>
      <KitEditItemsStep kitId={kitId} items={kit.kitItems ?? []} />
      <KitEditFinalWeighing kitId={kitId} />
    </StepFrame>
  );
}
