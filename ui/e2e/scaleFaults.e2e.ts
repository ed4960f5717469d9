import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { settingsFor, startStack, type Stack } from './harness';
import { INSPECTION_USERS, KITS, writeInspectionSeed } from './fixtures/inspection/seed';
import { scanCode } from './fixtures/codeReader';

// A scale that goes wrong during a weighing: silent, answering garbage or bytes that are not
// text, or unplugged while the kiosk waits for its reply. Each time the weighing says so and can
// be tried again once the scale is sound.
let stack: Stack;
let seedDir: string;

beforeAll(async () => {
  seedDir = fs.mkdtempSync(path.join(os.tmpdir(), 'scale-faults-seed-'));
  stack = await startStack({ seed: writeInspectionSeed(seedDir), scale: { weight: 0 } });
});
afterAll(async () => {
  await stack?.stop();
  if (seedDir) fs.rmSync(seedDir, { recursive: true, force: true });
});
beforeEach(async () => {
  await stack.reset();
});

async function openLightInspection(): Promise<Page> {
  const user = INSPECTION_USERS.inspecao;
  const page = await stack.newPage();
  const authUser = await stack.login(user);
  await stack.seedStorage(page, { config: settingsFor(user.location), authUser });
  await page.goto(stack.pageUrl + '/inspection-light');
  await page.getByText('Leitura do QR Code').waitFor();
  await scanCode(page, KITS.laparoscopia.barcode);
  await page.getByRole('button', { name: 'Avançar' }).waitFor();
  return page;
}

// The page cannot tell these apart without reading the native text, which it never does: each
// is a read that brought no weight, said in Portuguese; the English detail stays in the console.
const READ_FAILED = 'A balança não respondeu com um peso. Verifique se ela está ligada e conectada a este kelto e tente novamente.';

describe('a weighing on a faulty scale', () => {
  it.each([
    ['stops answering', ['--silent'], false],
    ['answers replies that never parse', ['--malformed'], false],
    ['answers bytes that are not UTF-8', ['--non-utf8'], false],
    ['is unplugged while its reply is awaited', ['--delay', '1500'], true],
  ])('%s: the failure is shown in Portuguese, no loader stays, and a second weighing works', async (_, simulatorArgs, unplugMidRead) => {
    await stack.startScale();
    stack.setScaleWeight(4.2);
    const page = await openLightInspection();
    // The scale goes wrong once the weighing step is on screen.
    await stack.stopScale();
    await stack.startScale(simulatorArgs);
    await page.getByRole('button', { name: 'Avançar' }).click();
    if (unplugMidRead) {
      await page.getByTestId('scale-busy').waitFor();
      await stack.stopScale();
    }
    const alert = page.getByRole('alert').filter({ hasText: 'Falha ao ler a balança' });
    await alert.waitFor({ timeout: 30_000 });
    const shown = await alert.innerText();
    expect(shown).toContain(READ_FAILED);
    expect(shown).not.toMatch(/Failed|No valid|serial|port/i);
    expect(await page.getByTestId('scale-busy').count()).toBe(0);
    await stack.screenshot(page, `scale-fault-${simulatorArgs[0].replace(/^-+/, '')}`);

    await stack.stopScale();
    await stack.startScale();
    stack.setScaleWeight(4.2);
    await page.getByRole('button', { name: 'Tentar novamente' }).click();
    await page.getByText('Kit validado com sucesso, pode continuar com o procedimento.').waitFor({ timeout: 20_000 });
    expect(await alert.count()).toBe(0);
    await page.close();
  });
});
