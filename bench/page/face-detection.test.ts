// Face sign-in in Chromium: from a face photo handed to the page's capture code as its camera to the
// 128-value descriptor, the first time after the page started and the median of the next ten,
// against the same page on the backend it had before (WebGL, drawn on the processor here) and the
// floor: the same networks on the same photo in a bare page, run alone on the fastest backend. Each
// descriptor is found in an opening of the face dialog of its own; the page is also timed with a
// camera that starts black for 1.5 s in each opening, as real ones do, whose descriptors come from
// passes after the opening's first, and whose openings' first passes tell what an opening's start adds.
import fs from 'node:fs';
import path from 'node:path';
import { it } from 'vitest';
import type { Page } from 'playwright-core';
import { startStack, type Stack } from '../../ui/e2e/harness';
import { runFloor, type FloorResult } from './faceFloor';

const runs = Number(process.env.RUNS ?? 3);
const PASSES = 11;
const root = path.resolve(import.meta.dirname, '../..');
const DRIVER = path.join(root, 'bench/face/face_driver.js');
const PHOTO = path.join(root, 'backend/seed/demo-faces/estoque.jpg');

type PageResult = {
  error?: string;
  backend?: string;
  first?: number;
  firstPassStarted?: number;
  later: number[];
  passesWithoutFace: number;
  firstBackendWait?: number;
  openingFirstPasses: number[];
};

function median(values: number[]) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
}

async function freshPage(stack: Stack): Promise<Page> {
  const context = await stack.browser.newContext({ viewport: { width: 1280, height: 800 } });
  await stack.prepareContext(context);
  return context.newPage();
}

// One start of the kiosk page at /login, with the photo as its camera.
async function pageRun(stack: Stack, photo: string, withoutWasm: boolean, settle = false): Promise<PageResult> {
  const page = await freshPage(stack);
  try {
    await page.addInitScript({
      content: `window.__faceBench = { photo: ${JSON.stringify(photo)}, withoutWasm: ${withoutWasm}, settle: ${settle}, passes: ${PASSES}, report: (result) => { window.__faceBenchResult = result; } };`,
    });
    await page.addInitScript({ path: DRIVER });
    await page.goto(`${stack.pageUrl}/login`);
    const handle = await page.waitForFunction(() => (window as { __faceBenchResult?: unknown }).__faceBenchResult, undefined, {
      timeout: 1_000_000,
      polling: 250,
    });
    const result = (await handle.jsonValue()) as PageResult;
    if (result.error || result.later.length < PASSES - 1) throw new Error(`page run: ${JSON.stringify(result)}`);
    return result;
  } finally {
    await page.context().close();
  }
}

function describeRun(label: string, result: PageResult) {
  console.log(
    `${label}: backend ${result.backend}, first ${result.first!.toFixed(0)} ms (first pass began ${result.firstPassStarted!.toFixed(0)} ms after navigation), ` +
      `later median ${median(result.later).toFixed(0)} ms [${result.later.map((value) => value.toFixed(0)).join(' ')}], passes without a face ${result.passesWithoutFace}` +
      (result.firstBackendWait === undefined ? '' : `, the first pass waited ${result.firstBackendWait.toFixed(0)} ms for the backend`),
  );
}

it('face descriptor in Chromium', { timeout: 3_600_000 }, async () => {
  const stack = await startStack();
  try {
    const photo = `data:image/jpeg;base64,${fs.readFileSync(PHOTO).toString('base64')}`;
    const page: PageResult[] = [];
    const before: PageResult[] = [];
    const settled: PageResult[] = [];
    const floors: FloorResult[] = [];
    for (let run = 1; run <= runs; run++) {
      page.push(await pageRun(stack, photo, false));
      describeRun(`run ${run} page`, page.at(-1)!);
      before.push(await pageRun(stack, photo, true));
      describeRun(`run ${run} page without WebAssembly`, before.at(-1)!);
      settled.push(await pageRun(stack, photo, false, true));
      describeRun(`run ${run} page, camera settled`, settled.at(-1)!);
      console.log(`run ${run} page, camera settled: an opening's first pass median ${median(settled.at(-1)!.openingFirstPasses).toFixed(0)} ms`);
      for (const threads of [false, true]) {
        const context = await stack.browser.newContext();
        try {
          const floor = await runFloor(await context.newPage(), stack.pageUrl, photo, PASSES, threads);
          floors.push(floor);
          console.log(
            `run ${run} floor (bare page, ${floor.backend}${threads ? `, ${floor.threads} threads` : ', one thread'}): first ${floor.first.toFixed(0)} ms, ` +
              `later median ${median(floor.later).toFixed(0)} ms [${floor.later.map((value) => value.toFixed(0)).join(' ')}]`,
          );
        } catch (error) {
          console.log(`run ${run} floor with${threads ? '' : 'out'} threads failed: ${String(error)}`);
        } finally {
          await context.close();
        }
      }
    }
    const first = median(page.map((result) => result.first!));
    const later = median(page.flatMap((result) => result.later));
    const settledLater = median(settled.flatMap((result) => result.later));
    const openingFirst = median(settled.flatMap((result) => result.openingFirstPasses));
    const webglFirst = median(before.map((result) => result.first!));
    const webglLater = median(before.flatMap((result) => result.later));
    // The floor: the faster of one thread and several, by its later passes.
    const byKind = (threaded: boolean) => floors.filter((floor) => (floor.threads > 1) === threaded);
    const floorLater = Math.min(
      ...[false, true].map((threaded) => byKind(threaded)).filter((kind) => kind.length).map((kind) => median(kind.flatMap((floor) => floor.later))),
    );
    const oneThread = byKind(false);
    const floorOneThread = oneThread.length ? median(oneThread.flatMap((floor) => floor.later)) : undefined;
    console.log(
      `medians: page first ${first.toFixed(0)} ms, later ${later.toFixed(0)} ms (backend ${page[0]!.backend}); ` +
        `page without WebAssembly first ${webglFirst.toFixed(0)} ms, later ${webglLater.toFixed(0)} ms (backend ${before[0]!.backend}); floor ${floorLater.toFixed(0)} ms`,
    );
    // For bench/run: figure|value|unit|reference|reference value.
    console.log(`sheet|face descriptor in Chromium, first after start|${first.toFixed(0)}|ms|floor: networks alone, fastest backend|${floorLater.toFixed(0)}`);
    console.log(`sheet|face descriptor in Chromium, later (median)|${later.toFixed(0)}|ms|floor: networks alone, fastest backend|${floorLater.toFixed(0)}`);
    // The page is not cross-origin isolated, so one thread is the floor it can reach.
    if (floorOneThread !== undefined) {
      console.log(`sheet|face descriptor in Chromium, later (median)|${later.toFixed(0)}|ms|networks alone, one thread|${floorOneThread.toFixed(0)}`);
      console.log(`sheet|face descriptor in Chromium, later, camera settled (median)|${settledLater.toFixed(0)}|ms|networks alone, one thread|${floorOneThread.toFixed(0)}`);
      console.log(`sheet|face dialog opening's first pass in Chromium (median)|${openingFirst.toFixed(0)}|ms|networks alone, one thread|${floorOneThread.toFixed(0)}`);
    }
    console.log(`sheet|face descriptor in Chromium, first after start|${first.toFixed(0)}|ms|same page on ${before[0]!.backend}, first|${webglFirst.toFixed(0)}`);
    console.log(`sheet|face descriptor in Chromium, later (median)|${later.toFixed(0)}|ms|same page on ${before[0]!.backend}, later|${webglLater.toFixed(0)}`);
    fs.writeFileSync(
      path.join(process.env.KIOSK_BUILD_DIR ?? path.join(root, 'build'), 'bench-output', 'face-floor.json'),
      JSON.stringify({ floorLater }),
    );
  } finally {
    await stack.stop();
  }
});
