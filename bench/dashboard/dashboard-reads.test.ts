// The dashboard on the demo hospital: navigation to drawn figures with its reads one after
// another, and the same ten reads sent one after another and all at once, as a ratio.
import { it } from 'vitest';
import type { Page } from 'playwright-core';
import { settingsFor, startStack, type Stack } from '../../ui/e2e/harness';
import { AVERAGE_TIME_PARAMS, countReads, IN_PROGRESS_PARAMS } from '../../ui/src/dashboard/dashboardReads';
import { countQuery } from '../../ui/src/dashboard/countRecords';
import { dayTimePoints } from '../../ui/src/dashboard/timePoints';

const runs = Number(process.env.RUNS ?? 7);
const supervisor = { identifier: 'supervisor', password: 'demo-supervisor', location: 3 };

function median(values: number[]) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
}

function dashboardInputs() {
  const counts = countReads(dayTimePoints(new Date())).map(({ entity, filters }) => ({ entity, params: countQuery(filters) }));
  return [...counts, { entity: 'surgeries', params: AVERAGE_TIME_PARAMS }, { entity: 'surgeries', params: IN_PROGRESS_PARAMS }];
}

// Milliseconds from navigation until the last figure of the screen is drawn.
async function navigationToFigures(stack: Stack, authUser: unknown): Promise<{ page: Page; ms: number }> {
  const page = await stack.newPage();
  await stack.seedStorage(page, { config: settingsFor(supervisor.location), authUser });
  await page.goto(stack.pageUrl + '/');
  const drawn = await page.waitForFunction(
    () => {
      const table = document.querySelector('section[aria-label="Cirurgias em Andamento"] table');
      const rooms = document.querySelector('section[aria-label="Salas Cirúrgicas em Uso"] [data-testid="stat-value"]');
      if (!table || !rooms) return false;
      return performance.now() - performance.getEntriesByType('navigation')[0]!.startTime;
    },
    null,
    { polling: 'raf', timeout: 60_000 },
  );
  return { page, ms: (await drawn.jsonValue()) as number };
}

// The same reads through the same command path, from inside the page.
async function timedReads(page: Page, inputs: { entity: string; params: string }[], atOnce: boolean): Promise<number> {
  return page.evaluate(
    async ({ inputs, atOnce }) => {
      const read = async (input: { entity: string; params: string }) => {
        const response = await fetch('/ipc', {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify({ command: 'get', args: { input } }),
        });
        const answer = (await response.json()) as { ok: boolean };
        if (!answer.ok) throw new Error(`read of ${input.entity} failed`);
      };
      const started = performance.now();
      if (atOnce) await Promise.all(inputs.map(read));
      else for (const input of inputs) await read(input);
      return performance.now() - started;
    },
    { inputs, atOnce },
  );
}

it('dashboard reads, one after another and at once', async () => {
  const stack = await startStack({ seed: 'demo' });
  try {
    const authUser = await stack.login(supervisor);
    const inputs = dashboardInputs();
    const drawn: number[] = [];
    const sequential: number[] = [];
    const atOnce: number[] = [];
    for (let run = 0; run <= runs; run++) {
      const { page, ms } = await navigationToFigures(stack, authUser);
      const one = await timedReads(page, inputs, false);
      const all = await timedReads(page, inputs, true);
      await page.close();
      // The first run warms the page cache and the service; it is not counted.
      if (run === 0) continue;
      drawn.push(ms);
      sequential.push(one);
      atOnce.push(all);
      console.log(`run ${run}: figures drawn ${ms.toFixed(0)} ms after navigation; ten reads one after another ${one.toFixed(1)} ms, at once ${all.toFixed(1)} ms`);
    }
    const [d, s, a] = [median(drawn), median(sequential), median(atOnce)];
    console.log(
      `median over ${runs} runs: figures drawn ${d.toFixed(0)} ms after navigation (reads one after another); ` +
        `the ten reads one after another ${s.toFixed(1)} ms, at once ${a.toFixed(1)} ms: ratio ${(s / a).toFixed(2)}; ` +
        `navigation to figures with the reads at once would be about ${(d - s + a).toFixed(0)} ms (ratio ${(d / (d - s + a)).toFixed(2)})`,
    );
    // For bench/run: figure|value|unit|reference|reference value.
    console.log(`sheet|dashboard, ten reads at once|${a.toFixed(1)}|ms|the same reads one after another|${s.toFixed(1)}`);
  } finally {
    await stack.stop();
  }
});
