import { HeartbeatLoader } from '@/components/HeartbeatLoader';

// While the scale works the step shows only the loading animation.
export function ScaleBusy() {
  return (
    <div className="h-64" data-testid="scale-busy">
      <HeartbeatLoader />
    </div>
  );
}
