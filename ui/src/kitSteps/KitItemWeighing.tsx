import { WeighingStep } from '@/weighing/WeighingStep';
import { median } from '@/weighing/weighing';
import type { KitItemValues } from './kitItemValues';

export type KitItemWeighingProps = {
  handleValues: (values: Partial<KitItemValues>) => void;
  onBack: () => void;
  onFinish: () => void;
  finishing?: boolean;
};

export function KitItemWeighing({ handleValues, onBack, onFinish, finishing = false }: KitItemWeighingProps) {
  return (
    <div className="flex flex-col gap-4">
      <h2 className="text-xl font-semibold">Conferência do Item</h2>
      <WeighingStep
        partialMessage="Item"
        continueLabel="Finalizar"
        continueDisabled={finishing}
        onSuccess={(readings) => {
          const weight = median(readings)!;
          handleValues({ weight, weightMeasures: readings });
        }}
        handleBack={onBack}
        handleContinue={onFinish}
      />
    </div>
  );
}
