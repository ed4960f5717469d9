import { useNavigate } from 'react-router';
import { useInspectionRun, useRunKit, useStepNavigate } from './inspectionRun';
import { WeighingInspection } from '@/kitInspection/WeighingInspection';

export const INSPECTION_TOLERANCE = 0.5;

// The weighing of both wizards: the full one goes on to the label, the light one ends at the dashboard.
export function InspectionWeighingStep({ light = false }: { light?: boolean }) {
  const kit = useRunKit(light ? [] : ['items']);
  const run = useInspectionRun();
  const goTo = useStepNavigate();
  const navigate = useNavigate();
  if (!kit) return null;
  return (
    <WeighingInspection
      weightVariation={INSPECTION_TOLERANCE}
      isLight={light}
      onNoKit={() => goTo(1, { replace: true })}
      onFinish={() => {
        run.markWeighed();
        if (light) navigate('/');
        else goTo(4);
      }}
    />
  );
}
