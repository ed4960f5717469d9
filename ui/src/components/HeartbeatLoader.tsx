const TRACE =
  '0,45.486 38.514,45.486 44.595,33.324 50.676,45.486 57.771,45.486 62.838,55.622 71.959,9 80.067,63.729 84.122,45.486 97.297,45.486 103.379,40.419 110.473,45.486 150,45.486';

// The page's loading animation: a heartbeat trace drawn from left to right, over and over.
// A white cover pinned to the right edge shrinks away in the first half of each cycle.
export function HeartbeatLoader() {
  return (
    <div role="status" aria-label="Carregando" aria-busy="true" className="flex h-full w-full items-center justify-center">
      <svg className="w-72" viewBox="0 0 150 73" fill="none" aria-hidden="true">
        <polyline points={TRACE} stroke="#F97316" strokeWidth={3} fill="none" />
        <rect
          x={0}
          y={0}
          width={150}
          height={73}
          fill="#FFFFFF"
          className="animate-heartbeat-cover"
          style={{ transformBox: 'fill-box', transformOrigin: 'right' }}
        />
      </svg>
    </div>
  );
}
