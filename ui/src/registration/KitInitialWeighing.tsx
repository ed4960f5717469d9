import { KIT_KEY, kitsDb } from '@/kitSteps/KitsDatabase';
import { WeighingStep } from '@/weighing/WeighingStep';
import { median } from '@/weighing/weighing';
import { useGoToStep } from '@/wizard/useGoToStep';

export function KitInitialWeighing() {
  const goTo = useGoToStep();
  return (
    <WeighingStep
      partialMessage="Kit"
      onSuccess={(readings) => {
        const initialWeight = median(readings);
        kitsDb.kits.update(KIT_KEY, { initialWeight, initialWeightMeasures: readings }).catch((error) => console.error(error));
      }}
      handleBack={() => goTo(3)}
      handleContinue={() => goTo(5)}
    />
  );
}
