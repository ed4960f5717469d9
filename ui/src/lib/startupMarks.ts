// Start-up marks on the page's performance timeline, so a benchmark can see where the time goes:
// page code started, face library ready, weights arrived, networks ready, first screen drawn. The
// console line with all of them is for hosts that show the page's console.
export const START_MARK = 'kiosk:start';
export const LIBRARY_MARK = 'kiosk:face-library';
export const WEIGHTS_MARK = 'kiosk:weights-arrived';
export const MODELS_MARK = 'kiosk:models-loaded';
export const FIRST_SCREEN_MARK = 'kiosk:first-screen';

let firstScreenMarked = false;

// Marks the first drawn screen once, at the frame that shows it.
export function markFirstScreen(): void {
  if (firstScreenMarked) return;
  firstScreenMarked = true;
  requestAnimationFrame(() => {
    performance.mark(FIRST_SCREEN_MARK);
    console.info(`kiosk start-up: ${JSON.stringify(startupTimes())}`);
  });
}

// Milliseconds since the navigation began, and that beginning in milliseconds since the epoch.
export function startupTimes(): Record<string, number> {
  const at = (name: string) => Math.round(performance.getEntriesByName(name)[0]?.startTime ?? NaN);
  const script = (performance.getEntriesByType('resource') as PerformanceResourceTiming[]).find((entry) =>
    /\/assets\/index-[^/]*\.js$/.test(entry.name),
  );
  return {
    origin: Math.round(performance.timeOrigin),
    scriptArrived: Math.round(script?.responseEnd ?? NaN),
    pageCodeStarted: at(START_MARK),
    faceLibrary: at(LIBRARY_MARK),
    weightsArrived: at(WEIGHTS_MARK),
    networksReady: at(MODELS_MARK),
    firstScreen: at(FIRST_SCREEN_MARK),
  };
}
