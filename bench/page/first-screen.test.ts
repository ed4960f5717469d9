// Time from navigation to the first drawn screen in Chromium, against the face network files
// fetched alone, and where the start-up time goes (from the page's own start-up marks).
import { it } from 'vitest';
import { openSignedIn, startStack, TEST_USERS } from '../../ui/e2e/harness';

const runs = Number(process.env.RUNS ?? 5);

const NETWORK_FILES = ['ssd_mobilenetv1_model', 'face_landmark_68_model', 'face_recognition_model'].flatMap((network) => [
  `/models/${network}-weights_manifest.json`,
  `/models/${network}.bin`,
]);

function median(values: number[]) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
}

it('first screen and face networks', { timeout: 600_000 }, async () => {
  const stack = await startStack();
  try {
    const firstScreen: number[] = [];
    const headingSeen: number[] = [];
    const networks: number[] = [];
    for (let run = 0; run < runs; run++) {
      const started = Date.now();
      const page = await openSignedIn(stack, TEST_USERS.estoque, '/');
      await page.getByRole('heading', { name: 'Dashboard' }).waitFor();
      // A page without the mark (an older build) counts the heading as seen by the test.
      await page
        .waitForFunction(() => performance.getEntriesByName('kiosk:first-screen').length > 0, undefined, { timeout: 3000 })
        .catch(() => undefined);
      const timings = await page.evaluate(() => {
        const navigation = performance.getEntriesByType('navigation')[0] as PerformanceNavigationTiming;
        const resources = performance.getEntriesByType('resource') as PerformanceResourceTiming[];
        const models = resources.filter((entry) => entry.name.includes('/models/'));
        const mark = (name: string) => performance.getEntriesByName(name)[0]?.startTime ?? NaN;
        return {
          headingSeen: performance.now() - navigation.startTime,
          // The page's own thread sees them only when no worker fetched them.
          modelsDuringLoad: models.length
            ? Math.max(...models.map((entry) => entry.responseEnd)) - Math.min(...models.map((entry) => entry.startTime))
            : NaN,
          scriptArrived: resources.find((entry) => /\/assets\/index-.*\.js$/.test(entry.name))?.responseEnd ?? NaN,
          pageCodeStarted: mark('kiosk:start'),
          networksReady: mark('kiosk:models-loaded'),
          firstScreen: mark('kiosk:first-screen'),
        };
      });
      // The reference: the same six files fetched at once on the loaded page, nothing else running.
      const alone = await page.evaluate(async (files) => {
        const start = performance.now();
        await Promise.all(files.map((file) => fetch(file, { cache: 'no-store' }).then((response) => response.arrayBuffer())));
        return performance.now() - start;
      }, NETWORK_FILES);
      firstScreen.push(Number.isNaN(timings.firstScreen) ? timings.headingSeen : timings.firstScreen);
      headingSeen.push(timings.headingSeen);
      networks.push(alone);
      console.log(
        `run ${run + 1} (ms after navigation): script arrived ${timings.scriptArrived.toFixed(0)}, page code started ${timings.pageCodeStarted.toFixed(0)}, ` +
          `networks ready ${timings.networksReady.toFixed(0)}, first screen ${timings.firstScreen.toFixed(0)}; ` +
          `heading seen by the test ${timings.headingSeen.toFixed(0)}; network files ` +
          (Number.isNaN(timings.modelsDuringLoad) ? '' : `during the load ${timings.modelsDuringLoad.toFixed(0)}, `) +
          `alone ${alone.toFixed(0)}; wall ${Date.now() - started}`,
      );
      await page.close();
    }
    console.log(
      `median first screen ${median(firstScreen).toFixed(0)} ms (heading seen by the test ${median(headingSeen).toFixed(0)} ms); ` +
        `median face network files alone ${median(networks).toFixed(0)} ms`,
    );
    // For bench/run: figure|value|unit|reference|reference value.
    console.log(`sheet|page first screen in Chromium, median|${median(firstScreen).toFixed(0)}|ms|face network files alone|${median(networks).toFixed(0)}`);
  } finally {
    await stack.stop();
  }
});
