// Kit registration figures in Chromium against the real command layer, scale simulator and
// content service: the time from "Finalizar" to the kit stock list for a kit of 20 items
// (against a kit alone), and the crop step's PNG encode of a 1280x720 still.
import { it } from 'vitest';
import type { Page } from 'playwright-core';
import { settingsFor, startStack, TEST_USERS, type Stack } from '../../ui/e2e/harness';
import { makeKitVideo } from '../../ui/e2e/fixtures/registration/kitCamera';
import { seedKitsDatabase } from '../../ui/e2e/fixtures/registration/kitsDatabase';

const ITEMS = 20;
const RUNS = Number(process.env.RUNS ?? 3);

function median(values: number[]) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)]!;
}

async function open(stack: Stack, path: string, before?: (page: Page) => Promise<void>) {
  const page = await stack.newPage();
  const authUser = await stack.login(TEST_USERS.estoque);
  await stack.seedStorage(page, { config: settingsFor(TEST_USERS.estoque.location), authUser });
  if (before) await before(page);
  await page.goto(stack.pageUrl + path);
  return page;
}

// A photo of the size a crop of the scale camera gives (1152x648), with detail that PNG cannot squeeze away.
async function cropSizedPhoto(page: Page): Promise<string> {
  return page.evaluate(() => {
    const canvas = document.createElement('canvas');
    canvas.width = 1152;
    canvas.height = 648;
    const context = canvas.getContext('2d')!;
    for (let y = 0; y < 648; y += 8)
      for (let x = 0; x < 1152; x += 8) {
        context.fillStyle = `hsl(${(x * 7 + y * 3) % 360} 60% ${30 + ((x ^ y) % 40)}%)`;
        context.fillRect(x, y, 8, 8);
      }
    return canvas.toDataURL('image/png');
  });
}

async function finishTime(stack: Stack, items: number, run: number): Promise<number> {
  const barcode = `76656c6d-b${items}-${run}`;
  const page = await open(stack, '/register/kit/step-6', async (seeded) => {
    const photo = await cropSizedPhoto(seeded);
    const kit = { name: `Kit ${items} #${run}`, description: 'x', supplierDescription: 'x', doctor: 'x', medicalSpecialty: '1', sterilizationType: '1', barcode, photo, initialWeight: 4, initialWeightMeasures: [4] };
    const list = Array.from({ length: items }, (_, n) => ({
      name: `Item ${n + 1}`, shortName: '', supplier: '', description: '', isPackage: n === 0, ...(n === 0 ? { packageType: '1' } : { itemType: '1' }),
      isImplantable: false, weight: 0.3, weightMeasures: [0.3], photo, amount: 0, barcode: `b-${run}-${items}-${n}`,
    }));
    await seedKitsDatabase(seeded, kit, list);
  });
  stack.setScaleWeight(4);
  await page.getByRole('button', { name: 'Avançar' }).click();
  await page.getByText('Retire o Kit do sensor').waitFor({ timeout: 30_000 });
  stack.setScaleWeight(0);
  await page.getByText('Leitura bem sucedida, pode prosseguir.').waitFor({ timeout: 30_000 });
  const started = Date.now();
  await page.getByRole('button', { name: 'Finalizar' }).click();
  await page.waitForURL(/\/stock\/kits$/, { timeout: 300_000 });
  // Each run's kit has a name of its own: the list holds the earlier runs' kits too.
  await page.getByRole('heading', { name: `Kit ${items} #${run}`, exact: true }).waitFor({ timeout: 60_000 });
  const elapsed = Date.now() - started;
  await page.close();
  return elapsed;
}

it('registration: "Finalizar" to the stock list, and the crop encode', { timeout: 1_200_000 }, async () => {
  const stack = await startStack({ fakeCamera: makeKitVideo(), scale: { weight: 0 } });
  try {
    const alone: number[] = [];
    const full: number[] = [];
    for (let run = 0; run < RUNS; run++) {
      alone.push(await finishTime(stack, 0, run));
      full.push(await finishTime(stack, ITEMS, run));
      console.log(`run ${run + 1}: kit alone ${alone[run]} ms, kit with ${ITEMS} items ${full[run]} ms`);
    }
    const [a, f] = [median(alone), median(full)];
    console.log(
      `"Finalizar" to the stock list: kit alone ${a} ms, with ${ITEMS} items ${f} ms ` +
        `(${(f / a).toFixed(1)}x; ${((f - a) / ITEMS).toFixed(0)} ms per item, photo upload included)`,
    );
    // No same-run reference for a time per item: the sheet shows the figure without a ratio.
    console.log(`sheet|kit registration, "Finalizar" to the stock list, per item|${((f - a) / ITEMS).toFixed(0)}|ms|-|`);

    // The crop step: every PNG encode is timed inside the page.
    const page = await open(stack, '/register/kit/step-3', async (seeded) => {
      await seedKitsDatabase(seeded, { name: 'Kit Foto', barcode: '76656c6d-bench' }, []);
      await seeded.addInitScript(() => {
        const times: number[] = [];
        (window as unknown as { __encodes: number[] }).__encodes = times;
        const original = HTMLCanvasElement.prototype.toDataURL;
        HTMLCanvasElement.prototype.toDataURL = function (this: HTMLCanvasElement, ...args: Parameters<typeof original>) {
          const started = performance.now();
          const url = original.apply(this, args);
          if (args[0] === 'image/png') times.push(performance.now() - started);
          return url;
        };
      });
    });
    await page.waitForFunction(() => {
      const video = document.querySelector('[data-testid="photo-capture"] video') as HTMLVideoElement | null;
      return !!video && video.readyState >= 2 && video.videoWidth > 0;
    });
    await page.waitForTimeout(2500); // the fake camera's first frames are black
    const size = await page.evaluate(() => {
      const video = document.querySelector('[data-testid="photo-capture"] video') as HTMLVideoElement;
      return `${video.videoWidth}x${video.videoHeight}`;
    });
    await page.getByRole('button', { name: 'Fotografar' }).click();
    await page.locator('.cropper-crop-box').waitFor();
    await page.waitForFunction(() => (window as unknown as { __encodes: number[] }).__encodes.length >= 1);
    await page.evaluate(() => {
      const image = document.querySelector('[data-testid="photo-capture"] img') as HTMLImageElement;
      const counter = { crops: 0 };
      (window as unknown as { __crops: typeof counter }).__crops = counter;
      image.addEventListener('crop', () => counter.crops++);
    });
    const drags = 5;
    for (let drag = 0; drag < drags; drag++) {
      // Below the touch screen's header and menu the picture may start low: bring the frame into view first.
      await page.locator('.cropper-crop-box').scrollIntoViewIfNeeded();
      const box = (await page.locator('.cropper-crop-box').boundingBox())!;
      const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
      await page.mouse.move(x, y);
      await page.mouse.down();
      for (let step = 1; step <= 20; step++) await page.mouse.move(x + (drag % 2 ? step : -step), y);
      await page.mouse.up();
    }
    await page.waitForFunction((count) => (window as unknown as { __encodes: number[] }).__encodes.length >= count, drags + 1);
    const { encodes, crops } = await page.evaluate(() => ({
      encodes: (window as unknown as { __encodes: number[] }).__encodes,
      crops: (window as unknown as { __crops: { crops: number } }).__crops.crops,
    }));
    const encode = median(encodes);
    console.log(
      `crop encode of a ${size} still: ${encode.toFixed(0)} ms per PNG (median of ${encodes.length}); ` +
        `${drags} drags of 20 moves raised ${crops} crop events: encoding at each would cost about ` +
        `${(crops * encode).toFixed(0)} ms against ${(drags * encode).toFixed(0)} ms at each crop end (${(crops / drags).toFixed(0)}x)`,
    );
    await page.close();
  } finally {
    await stack.stop();
  }
});
