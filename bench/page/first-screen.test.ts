// Time from navigation to the first drawn screen, and the face networks' load time, in Chromium.
import { it } from 'vitest';
import { openSignedIn, startStack, TEST_USERS } from '../../ui/e2e/harness';

const runs = Number(process.env.RUNS ?? 5);

function median(values: number[]) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
}

it('first screen and face networks', { timeout: 600_000 }, async () => {
  const stack = await startStack();
  try {
    const firstScreen: number[] = [];
    const networks: number[] = [];
    for (let run = 0; run < runs; run++) {
      const started = Date.now();
      const page = await openSignedIn(stack, TEST_USERS.estoque, '/');
      await page.getByRole('heading', { name: 'Dashboard' }).waitFor();
      const timings = await page.evaluate(() => {
        const navigation = performance.getEntriesByType('navigation')[0] as PerformanceNavigationTiming;
        const models = (performance.getEntriesByType('resource') as PerformanceResourceTiming[]).filter((entry) =>
          entry.name.includes('/models/'),
        );
        const first = Math.min(...models.map((entry) => entry.startTime));
        const last = Math.max(...models.map((entry) => entry.responseEnd));
        const mark = (name: string) => performance.getEntriesByName(name)[0]?.startTime ?? NaN;
      return {
        drawn: performance.now() - navigation.startTime,
        models: last - first,
        count: models.length,
        scriptStart: mark('kiosk:start'),
        modelsReady: mark('kiosk:models-loaded') - mark('kiosk:start'),
        scriptLoaded:
          (performance.getEntriesByType('resource') as PerformanceResourceTiming[]).find((entry) => /\/assets\/index-.*\.js$/.test(entry.name))
            ?.responseEnd ?? NaN,
      };
      });
      firstScreen.push(timings.drawn);
      networks.push(timings.models);
      console.log(
        `run ${run + 1}: first screen ${timings.drawn.toFixed(0)} ms after navigation, ` +
          `face network files ${timings.models.toFixed(0)} ms (${timings.count} files), ` +
        `script fetched at ${timings.scriptLoaded.toFixed(0)} ms, page code starts at ${timings.scriptStart.toFixed(0)} ms, networks ready after ${timings.modelsReady.toFixed(0)} ms, ` +
        `wall ${Date.now() - started} ms`,
      );
      await page.close();
    }
    console.log(`median first screen ${median(firstScreen).toFixed(0)} ms; median face networks ${median(networks).toFixed(0)} ms`);
    // For bench/run: figure|value|unit|reference|reference value.
    console.log(`sheet|page first screen in Chromium, median|${median(firstScreen).toFixed(0)}|ms|face network files alone|${median(networks).toFixed(0)}`);
  } finally {
    await stack.stop();
  }
});
