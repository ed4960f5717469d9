import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { settingsFor, SCREENSHOTS_ON, startStack, type Stack } from './harness';
import { recordToasts, shownToasts } from './fixtures/signin/toastLog';
import { INSPECTION_USERS, KITS, writeInspectionSeed } from './fixtures/inspection/seed';
import { scanCode as scan } from './fixtures/codeReader';

let stack: Stack;
let seedDir: string;

beforeAll(async () => {
  seedDir = fs.mkdtempSync(path.join(os.tmpdir(), 'inspection-seed-'));
  stack = await startStack({ seed: writeInspectionSeed(seedDir), scale: { weight: 0 } });
});
afterAll(async () => {
  await stack?.stop();
  if (seedDir) fs.rmSync(seedDir, { recursive: true, force: true });
});
beforeEach(async () => {
  await stack.reset();
  await stack.startScale();
  stack.setScaleWeight(0);
});

type KitLog = {
  id: number;
  kitLogType: { code: string };
  newData: Record<string, unknown> | null;
  notifyLocations?: Array<{ id: number }> | null;
};
type Kit = {
  id: number;
  location?: { id: number };
  status?: { id: number };
  hasWeightDivergence?: boolean;
  weightDivergenceReason?: string;
};

async function read<T>(entity: string, params: string, id?: number): Promise<T> {
  const answer = await stack.invoke('get', { input: { entity, params, ...(id ? { id: String(id) } : {}) } });
  if (!answer.ok) throw new Error(`read of ${entity} failed: ${JSON.stringify(answer.error)}`);
  return (answer.value as { data: T }).data;
}

const kitLogs = (kitId: number) =>
  read<KitLog[]>('kit-logs', `filters[kit][id][$eq]=${kitId}&populate=kitLogType,notifyLocations&sort=id:asc&pagination[pageSize]=100`);
const kitRecord = (kitId: number) => read<Kit>('kits', 'populate=location,status', kitId);
const checkings = async (kitId: number) =>
  (await kitLogs(kitId)).filter((entry) => entry.kitLogType.code === 'checking').map((entry) => entry.newData);

async function open(user: keyof typeof INSPECTION_USERS, wizard = '/inspection'): Promise<Page> {
  const page = await stack.newPage();
  await recordToasts(page);
  const authUser = await stack.login(INSPECTION_USERS[user]);
  await stack.seedStorage(page, { config: settingsFor(INSPECTION_USERS[user].location), authUser });
  await page.goto(stack.pageUrl + wizard);
  await page.getByText('Leitura do QR Code').waitFor();
  return page;
}

async function scanAndCheckItems(page: Page, barcode: string) {
  await scan(page, barcode);
  await page.waitForURL(/\/step-2$/);
  await page.getByRole('button', { name: 'Mover Todos para o Destino' }).click();
  await page.getByRole('button', { name: 'Continuar' }).click();
  await page.waitForURL(/\/step-3$/);
}

// The screen as the operator first sees it, and scrolled to its end where the buttons are.
async function shoot(page: Page, name: string) {
  if (!SCREENSHOTS_ON) return;
  // The gauge's needle takes a second to settle.
  if ((await page.getByTestId('inspection-gauge').count()) > 0) await page.waitForTimeout(1200);
  await stack.screenshot(page, name);
  const scrolled = await page.evaluate(() => {
    const main = document.querySelector('main');
    if (!main || main.scrollHeight <= main.clientHeight) return false;
    main.scrollTop = main.scrollHeight;
    return true;
  });
  if (scrolled) await stack.screenshot(page, `${name}-end`);
}

const gaugeValue = (page: Page) => page.getByTestId('inspection-gauge').getAttribute('data-value');

async function weigh(page: Page, button: 'Avançar' | 'Refazer Processo' = 'Avançar') {
  await page.getByRole('button', { name: button }).click();
  await page.getByTestId('scale-busy').waitFor({ state: 'detached', timeout: 30_000 });
}

describe('inspection scan', () => {
  it.each([
    ['limpeza', KITS.laparoscopia.id, KITS.laparoscopia.barcode, { location: 1, status: 8 }, [2]],
    ['inspecao', KITS.ortopedia.id, KITS.ortopedia.barcode, { location: 2, status: 9 }, [3]],
  ] as const)('at the %s kiosk moves the kit there and tells the next place', async (user, kitId, barcode, expected, notify) => {
    const page = await open(user);
    await shoot(page, `inspection-scan-${user}`);
    await scan(page, barcode);
    await page.waitForURL(/\/inspection\/step-2$/);
    const kit = await kitRecord(kitId);
    expect({ location: kit.location?.id, status: kit.status?.id }).toEqual(expected);
    const moves = (await kitLogs(kitId)).filter((entry) => ['location', 'status'].includes(entry.kitLogType.code));
    // Both kits change place and status: the notify list rides on the location save only.
    expect(moves.map((entry) => [entry.kitLogType.code, (entry.notifyLocations ?? []).map((place) => place.id)])).toEqual([
      ['location', notify],
      ['status', []],
    ]);
    expect(await shownToasts(page)).toEqual(
      expect.arrayContaining([expect.stringContaining(`atribuído à ${user === 'limpeza' ? 'Cleaning' : 'Inspection'}`)]),
    );
    await page.close();
  });

  it('says "Kit não encontrado." for a code of no kit and stays on the scan', async () => {
    const page = await open('inspecao');
    await scan(page, '76656c6dffffffff');
    await expect.poll(() => shownToasts(page)).toEqual(expect.arrayContaining(['Kit não encontrado.']));
    expect(new URL(page.url()).pathname).toBe('/inspection/step-1');
    await page.close();
  });

  it('lets the item list go on only when every item was moved across', async () => {
    const page = await open('inspecao');
    await scan(page, KITS.laparoscopia.barcode);
    await page.waitForURL(/\/step-2$/);
    const next = page.getByRole('button', { name: 'Continuar' });
    expect(await next.isDisabled()).toBe(true);
    await page.getByText('PINÇA KELLY', { exact: false }).first().click();
    await page.getByRole('button', { name: 'Mover para o Destino', exact: true }).click();
    await page.getByText('Kits selecionados: 1').waitFor();
    expect(await next.isDisabled()).toBe(true);
    await shoot(page, 'inspection-items');
    await page.getByRole('button', { name: 'Mover Todos para o Destino' }).click();
    await page.getByText('Kits selecionados: 2').waitFor();
    await next.click();
    await page.waitForURL(/\/step-3$/);
    await page.close();
  });
});

describe('inspection weighing', () => {
  it('passes a weight inside the tolerance, prints the label and sends the kit to sterilization', async () => {
    const page = await open('inspecao');
    await scanAndCheckItems(page, KITS.laparoscopia.barcode);
    await page.getByRole('button', { name: 'Avançar' }).waitFor();
    await shoot(page, 'inspection-place-kit');
    stack.setScaleWeight(4.69);
    await weigh(page);
    await page.getByText('Pode continuar para a impressão da etiqueta.').waitFor();
    await expect.poll(() => gaugeValue(page)).toBe('750');
    await shoot(page, 'inspection-passed');
    await page.getByRole('button', { name: 'Continuar' }).click();
    await page.waitForURL(/\/step-4$/);
    await shoot(page, 'inspection-label');
    await page.getByRole('button', { name: 'Imprimir Etiqueta' }).click();
    await expect.poll(async () => (await kitRecord(KITS.laparoscopia.id)).status?.id, { timeout: 30_000 }).toBe(4);
    expect(await checkings(KITS.laparoscopia.id)).toEqual([{ status: 'success' }]);
    expect((await kitRecord(KITS.laparoscopia.id)).hasWeightDivergence).toBe(false);

    // Reloaded, the label step belongs to no scan of this visit: back to the scan, nothing printed.
    await page.reload();
    await page.waitForURL(/\/inspection\/step-1$/);
    expect(await page.getByRole('button', { name: 'Imprimir Etiqueta' }).count()).toBe(0);
    await page.close();
  });

  it('sends a kit inspected again after its label back to sterilization when the new label prints', async () => {
    const kitId = KITS.laparoscopia.id;
    const statusMoves = async () =>
      (await kitLogs(kitId))
        .filter((entry) => entry.kitLogType.code === 'status')
        .map((entry) => (entry.newData?.status as { id?: number } | undefined)?.id);
    for (let visit = 1; visit <= 2; visit++) {
      const page = await open('inspecao');
      await scanAndCheckItems(page, KITS.laparoscopia.barcode);
      stack.setScaleWeight(4.69);
      await weigh(page);
      await page.getByRole('button', { name: 'Continuar' }).click();
      await page.waitForURL(/\/step-4$/);
      await page.getByRole('button', { name: 'Imprimir Etiqueta' }).click();
      await expect.poll(statusMoves, { timeout: 30_000 }).toHaveLength(2 * visit);
      stack.setScaleWeight(0);
      await page.close();
    }
    const kit = await kitRecord(kitId);
    expect({ location: kit.location?.id, status: kit.status?.id }).toEqual({ location: 2, status: 4 });
    expect(await statusMoves()).toEqual([9, 4, 9, 4]);
  });

  it.each([
    [1920, 1080],
    [1024, 768],
  ])('prints a label no higher than itself at %ix%i, so it fills one page', async (width, height) => {
    const page = await open('inspecao');
    await page.setViewportSize({ width, height });
    // The printed frame's document and its label, as laid out for the printer, when print() is called.
    await page.evaluate(() => {
      const frameWindow = Object.getOwnPropertyDescriptor(HTMLIFrameElement.prototype, 'contentWindow')!;
      const printed: Array<{ document: number; label: number }> = [];
      Object.assign(window, { printed });
      Object.defineProperty(HTMLIFrameElement.prototype, 'contentWindow', {
        configurable: true,
        get(this: HTMLIFrameElement) {
          const target = frameWindow.get!.call(this) as Window | null;
          if (target) {
            target.print = () => {
              const label = target.document.querySelector('[data-testid="kit-label"]');
              printed.push({
                document: target.document.documentElement.getBoundingClientRect().height,
                label: label?.getBoundingClientRect().height ?? 0,
              });
            };
          }
          return target;
        },
      });
    });
    await scanAndCheckItems(page, KITS.laparoscopia.barcode);
    stack.setScaleWeight(4.69);
    await weigh(page);
    await page.getByRole('button', { name: 'Continuar' }).click();
    await page.waitForURL(/\/step-4$/);
    await page.emulateMedia({ media: 'print' });
    await page.getByRole('button', { name: 'Imprimir Etiqueta' }).click();
    const printed = () => page.evaluate(() => (window as unknown as { printed: Array<{ document: number; label: number }> }).printed);
    await expect.poll(async () => (await printed()).length).toBe(1);
    const [{ document, label }] = await printed();
    expect(label).toBeGreaterThan(0);
    expect(document).toBeLessThanOrEqual(label);
    await page.close();
  });

  it('shows the suspects of a weight outside the tolerance and lets the third divergence go on with a reason', async () => {
    const page = await open('inspecao');
    await scanAndCheckItems(page, KITS.laparoscopia.barcode);
    // 1.5 light with a tolerance of 0.5: only the 1.5 box fits.
    stack.setScaleWeight(2.7);
    await weigh(page);
    await page.getByText('Há divergências com a leitura inicial.').waitFor();
    await expect.poll(() => gaugeValue(page)).toBe('250');
    expect(await page.getByTestId('item-grid').innerText()).toMatch(/^CAIXA METÁLICA$/i);
    expect(await page.getByRole('button', { name: 'Continuar com Divergência' }).count()).toBe(0);
    await shoot(page, 'inspection-divergent');
    await weigh(page, 'Refazer Processo');
    expect(await page.getByRole('button', { name: 'Continuar com Divergência' }).count()).toBe(0);
    // A weight exactly the tolerance away is divergent as well.
    stack.setScaleWeight(4.7);
    await weigh(page, 'Refazer Processo');
    await page.getByRole('button', { name: 'Continuar com Divergência' }).click();
    const dialog = page.getByRole('dialog', { name: 'Confirmação' });
    const confirm = dialog.getByRole('button', { name: 'Continuar com Divergência' });
    await dialog.getByPlaceholder('Informe o motivo de prosseguir com a divergência').fill('123456789');
    await dialog.getByText('Use no mínimo 10 caracteres para informar o motivo de prosseguir com a divergência').waitFor();
    expect(await confirm.isDisabled()).toBe(true);
    await shoot(page, 'inspection-divergence-dialog');
    await dialog.getByPlaceholder('Informe o motivo de prosseguir com a divergência').fill('Falta a pinça Kelly');
    await expect.poll(() => confirm.isDisabled()).toBe(false);
    await confirm.click();
    await page.waitForURL(/\/step-4$/);
    expect(await shownToasts(page)).toEqual(expect.arrayContaining(['Inspeção realizada com divergência!']));
    const kit = await kitRecord(KITS.laparoscopia.id);
    expect([kit.hasWeightDivergence, kit.weightDivergenceReason]).toEqual([true, 'Falta a pinça Kelly']);
    await expect
      .poll(() => checkings(KITS.laparoscopia.id))
      .toEqual([
        { status: 'divergence' },
        { status: 'divergence' },
        { status: 'divergence', weightDivergenceReason: 'Falta a pinça Kelly' },
      ]);
    await page.close();
  });

  it('warns about a flagged kit first, shows its four suspects as a carousel and clears the flag on a pass', async () => {
    const page = await open('inspecao', '/inspection-light');
    await scan(page, KITS.cardiaco.barcode);
    const warning = page.getByRole('alertdialog', { name: 'Atenção' });
    await warning.getByText('Este kit apresentou divergência na última conferência.').waitFor();
    await shoot(page, 'inspection-flagged-warning');
    await page.keyboard.press('Escape');
    expect(await warning.isVisible()).toBe(true);
    await warning.getByRole('button', { name: 'Continuar para conferência' }).click();
    // 3.5 against 3: 0.5 off, so every item from 0 to 1 is a suspect.
    stack.setScaleWeight(3.5);
    await weigh(page);
    await page.getByTestId('item-carousel').waitFor();
    await shoot(page, 'inspection-carousel');
    stack.setScaleWeight(3.1);
    await weigh(page, 'Refazer Processo');
    await page.getByText('Kit validado com sucesso, pode continuar com o procedimento.').waitFor();
    await expect.poll(async () => (await kitRecord(KITS.cardiaco.id)).hasWeightDivergence).toBe(false);
    expect((await kitRecord(KITS.cardiaco.id)).weightDivergenceReason).toBe('');
    await page.getByRole('button', { name: 'Finalizar' }).click();
    await page.waitForURL((url) => url.pathname === '/');
    expect(await shownToasts(page)).toEqual(expect.arrayContaining(['Kit inspecionado com sucesso!']));
    expect(await checkings(KITS.cardiaco.id)).toEqual([{ status: 'divergence' }, { status: 'success' }]);
    await page.close();
  });

  it('asks for a tare on a negative reading, then weighs the kit on the zeroed scale', async () => {
    stack.setScaleWeight(-0.4);
    const page = await open('inspecao', '/inspection-light');
    await scan(page, KITS.laparoscopia.barcode);
    await page.getByRole('button', { name: 'Tarar' }).waitFor();
    await shoot(page, 'inspection-tare');
    await page.getByRole('button', { name: 'Tarar' }).click();
    await page.getByRole('button', { name: 'Avançar' }).waitFor({ timeout: 30_000 });
    // Zeroed at -0.4: a plate reading of 3.8 is the kit's 4.2.
    stack.setScaleWeight(3.8);
    await weigh(page);
    await page.getByText('Kit validado com sucesso, pode continuar com o procedimento.').waitFor();
    await page.close();
  });

  it('recovers from a scale that cannot be read: the message, no loader, and a second weighing that works', async () => {
    const page = await open('inspecao', '/inspection-light');
    await scan(page, KITS.laparoscopia.barcode);
    await page.getByRole('button', { name: 'Avançar' }).waitFor();
    await stack.stopScale();
    await weigh(page);
    const alert = page.getByRole('alert').filter({ hasText: 'Falha ao ler a balança' });
    await alert.waitFor();
    // The operator reads Portuguese: the port's English error goes only to the console.
    const text = await alert.innerText();
    expect(text).toContain('A balança não respondeu com um peso.');
    expect(text).not.toContain('Failed to open port.');
    expect(await page.getByTestId('scale-busy').count()).toBe(0);
    await shoot(page, 'inspection-scale-failure');
    await stack.startScale();
    stack.setScaleWeight(4.2);
    await page.getByRole('button', { name: 'Tentar novamente' }).click();
    await page.getByText('Kit validado com sucesso, pode continuar com o procedimento.').waitFor({ timeout: 30_000 });
    expect(await alert.count()).toBe(0);
    await page.close();
  });

  it('sends a kit without a final weight back to the scan with a message', async () => {
    const page = await open('inspecao', '/inspection-light');
    await scan(page, KITS.semPeso.barcode);
    await expect
      .poll(() => shownToasts(page), { timeout: 30_000 })
      .toEqual(expect.arrayContaining(['Este kit não tem peso final cadastrado e não pode ser conferido. Leia o QR Code de outro kit.']));
    expect(new URL(page.url()).pathname).toBe('/inspection-light/step-1');
    await page.getByText('Leitura do QR Code').waitFor();
    expect(await checkings(KITS.semPeso.id)).toEqual([]);
    await page.close();
  });
});
