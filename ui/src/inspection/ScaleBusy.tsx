import { LoadingOverlay } from '@/components/LoadingOverlay';

// What the step shows while the scale works.
export function ScaleBusy() {
  return (
    <div className="relative h-64" data-testid="scale-busy">
      <LoadingOverlay className="bg-transparent" />
    </div>
  );
}
