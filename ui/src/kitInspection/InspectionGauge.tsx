import GaugeComponent from 'react-gauge-component';
import { cn } from '@/lib/cn';

export const GaugeValue = { Start: 0, Divergent: 250, Passed: 750 } as const;

// Red half for a divergence, green half for a pass; the needle shows where the last weighing fell.
export function InspectionGauge({ value, className }: { value: number; className?: string }) {
  return (
    <div data-testid="inspection-gauge" data-value={value} className={cn('mx-auto w-[500px] shrink-0 short:w-[360px]', className)}>
      <GaugeComponent
        type="semicircle"
        minValue={0}
        maxValue={1000}
        value={value}
        arc={{
          width: 0.4,
          padding: 0,
          subArcs: [
            { limit: 500, color: '#ef4444', showTick: false },
            { limit: 1000, color: '#22c55e', showTick: false },
          ],
        }}
        pointer={{ type: 'needle', color: '#262626', length: 0.7, animationDuration: 1000, elastic: false }}
        labels={{
          valueLabel: {
            formatTextValue: () => 'Status da inspeção',
            matchColorWithArc: false,
            offsetY: 36,
            style: { fill: '#262626', fontSize: 28, textShadow: 'none' },
          },
          tickLabels: {
            type: 'inner',
            hideMinMax: true,
            ticks: [],
            defaultTickValueConfig: { formatTextValue: () => '', style: { fill: '#ffffff' } },
          },
        }}
      />
    </div>
  );
}
