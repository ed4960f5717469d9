import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { settingsFor, startStack, TEST_USERS, type Stack } from './harness';
import { makeFaceVideo } from './fixtures/signin/fakeCamera';
import { pressFotografar } from './fixtures/cameraFrame';
import { openWithToasts, shownToasts } from './fixtures/signin/toastLog';
import { scanCode as scan } from './fixtures/codeReader';

// Loose items: four-step registration with the fake camera and the simulated scale, and both edit pages.
let stack: Stack;

beforeAll(async () => {
  stack = await startStack({ fakeCamera: makeFaceVideo('first'), scale: { weight: 0 } });
});
afterAll(async () => {
  await stack?.stop();
});
beforeEach(async () => {
  await fetch(`${stack.serviceUrl}/__test/reset`, { method: 'POST' });
});

type ItemRecord = {
  id: number;
  name: string;
  barcode: string;
  doctor: string;
  weight: number;
  weightMeasures: number[];
  itemType?: { id: number };
  photo?: { url: string; mime: string };
};

async function itemsWithCode(code: string): Promise<ItemRecord[]> {
  const answer = await stack.invoke('get', {
    input: { entity: 'items', params: `filters[barcode][$eq]=${encodeURIComponent(code)}&populate=photo,itemType` },
  });
  return (answer.value as { data: ItemRecord[] }).data;
}

async function pick(page: Page, label: string, option: string) {
  await page.getByRole('combobox', { name: label }).click();
  await page.getByRole('option', { name: option }).click();
}

function open(path: string) {
  return openWithToasts(stack, TEST_USERS.estoque, settingsFor(TEST_USERS.estoque.location), path);
}

async function openRegistration() {
  const page = await open('/register/item');
  await page.getByText('Cole a etiqueta no Item e escaneie o QR Code para iniciar o cadastro.').waitFor();
  return page;
}

async function fillData(page: Page, name: string) {
  await page.getByLabel('Nome').fill(name);
  await page.getByLabel('Descrição', { exact: true }).fill('Pinça de dissecção');
  await page.getByLabel('Descrição do fornecedor').fill('Fornecedor A');
  await page.getByLabel('Médico').fill('Dra. Lima');
  await pick(page, 'Tipo do item', 'Tesoura');
  await pick(page, 'Tipo de esterilização', 'Autoclave a vapor');
  await page.getByRole('button', { name: 'Continuar' }).click();
}

async function takePhoto(page: Page) {
  await pressFotografar(page);
  await expect.poll(() => page.getByRole('button', { name: 'Continuar' }).isEnabled(), { timeout: 30_000 }).toBe(true);
}

describe('loose item registration', () => {
  it('registers a scanned, photographed and weighed item once', async () => {
    const code = '76656c6d-ITM901';
    const page = await openRegistration();
    await scan(page, code);
    await page.getByLabel('Código de barras').waitFor();
    expect(await page.getByLabel('Código de barras').inputValue()).toBe('ITM901');
    await fillData(page, 'Pinça Adson');

    await takePhoto(page);
    await stack.screenshot(page, 'item-photo');
    await page.getByRole('button', { name: 'Continuar' }).click();

    stack.setScaleWeight(0.35);
    await page.getByRole('button', { name: 'Avançar' }).click();
    await page.getByText('Retire o Item do sensor').waitFor();
    stack.setScaleWeight(0);
    const finish = page.getByRole('button', { name: 'Finalizar' });
    await expect.poll(() => finish.isEnabled(), { timeout: 30_000 }).toBe(true);
    await stack.screenshot(page, 'item-weighed');
    // A double press saves once.
    await finish.dblclick();
    await page.waitForURL('**/stock/items');
    expect(await shownToasts(page)).toContain('Item criado com sucesso!');

    const saved = await itemsWithCode(code);
    expect(saved).toHaveLength(1);
    expect(saved[0]).toMatchObject({ name: 'Pinça Adson', doctor: 'Dra. Lima', barcode: code, weight: 0.35, itemType: { id: 2 } });
    expect(saved[0].weightMeasures).toEqual([0.35]);
    expect(saved[0].photo?.mime).toBe('image/png');
    expect(await page.evaluate(() => localStorage.getItem('item-barcode'))).toBeNull();
    await page.close();
  });

  it.each([
    ['a code that is not a kiosk label', 'ABC-123', 'QR Code Inválido'],
    ['the code of a kit in other letter case', '76656c6d-KITABC', 'QR Code já existe.'],
    ['the code of a loose item', '76656c6d10000001', 'QR Code já existe.'],
    ['the code of a kit item in other letter case', '76656c6d-PINCA-A', 'QR Code já existe.'],
  ])('refuses %s', async (_name, code, message) => {
    const { jwt } = (await stack.login(TEST_USERS.estoque)) as { jwt: string };
    const kit = await stack.invoke('save', {
      input: { entity: 'kits', body: { name: 'Kit Caixa', barcode: '76656c6d-kitabc' } },
      token: jwt,
    });
    expect(kit.ok).toBe(true);
    const kitItem = await stack.invoke('save', {
      input: { entity: 'kit-items', body: { kit: 1, name: 'Pinça', barcode: '76656c6d-pinca-a' } },
      token: jwt,
    });
    expect(kitItem.ok).toBe(true);
    const page = await openRegistration();
    await scan(page, code);
    await expect.poll(() => shownToasts(page)).toContain(message);
    expect(new URL(page.url()).pathname).toBe('/register/item/step-1');
    await page.close();
  });

  it('offers to resume an item left half way, and starts afresh under the same key', async () => {
    const page = await openRegistration();
    await scan(page, '76656c6d-ITM902');
    await page.getByLabel('Código de barras').waitFor();
    await fillData(page, 'Tesoura Metzenbaum');
    await page.getByTestId('photo-capture').waitFor();
    await page.goto(`${stack.pageUrl}/register/item`);
    await page.getByText('Você deseja iniciar um novo cadastro?').waitFor();
    await page.getByRole('button', { name: 'Continuar' }).click();
    await expect.poll(() => page.getByLabel('Nome').inputValue()).toBe('Tesoura Metzenbaum');

    await page.goto(`${stack.pageUrl}/register/item`);
    await page.getByRole('button', { name: 'Iniciar novo' }).click();
    await expect.poll(() => page.getByRole('alertdialog').count()).toBe(0);
    await scan(page, '76656c6d-ITM903');
    await page.getByLabel('Código de barras').waitFor();
    expect(await page.getByLabel('Nome').inputValue()).toBe('');
    await fillData(page, 'Afastador');
    await page.getByTestId('photo-capture').waitFor();
    const keys = await page.evaluate(
      () =>
        new Promise<unknown[]>((resolve) => {
          const open = indexedDB.open('ItemsDatabase');
          open.onsuccess = () => {
            const read = open.result.transaction('items').objectStore('items').getAllKeys();
            read.onsuccess = () => resolve(read.result);
          };
        }),
    );
    expect(keys).toEqual([1]);
    await page.close();
  });
});

describe('loose item editing', () => {
  async function firstItem(): Promise<ItemRecord> {
    const answer = await stack.invoke('get', { input: { entity: 'items', params: 'populate=itemType,photo' } });
    return (answer.value as { data: ItemRecord[] }).data[0];
  }

  it('saves only once a value changed, and keeps the code', async () => {
    const item = await firstItem();
    const page = await open(`/stock/edit/item/${item.id}/step-1`);
    const save = page.getByRole('button', { name: 'Salvar' });
    await expect.poll(() => page.getByLabel('Nome').inputValue()).toBe(item.name);
    expect(await save.isDisabled()).toBe(true);
    await page.getByLabel('Médico').fill('Dr. Novo');
    expect(await save.isEnabled()).toBe(true);
    await page.getByLabel('Médico').fill(item.doctor);
    expect(await save.isDisabled()).toBe(true);
    await page.getByLabel('Médico').fill('Dr. Novo');
    await save.click();
    await page.waitForURL('**/stock/items');
    expect(await shownToasts(page)).toContain('Item editado com sucesso!');
    expect(await firstItem()).toMatchObject({ id: item.id, doctor: 'Dr. Novo', barcode: item.barcode, name: item.name });
    await page.close();
  });

  it('replaces the photo', async () => {
    const item = await firstItem();
    const page = await open(`/stock/edit/item/${item.id}/step-2`);
    const save = page.getByRole('button', { name: 'Salvar' });
    await page.getByTestId('photo-capture').waitFor();
    expect(await save.isDisabled()).toBe(true);
    await pressFotografar(page);
    await expect.poll(() => save.isEnabled(), { timeout: 30_000 }).toBe(true);
    await save.click();
    await page.waitForURL('**/stock/items');
    const after = await firstItem();
    expect(after.photo?.url).toBeTruthy();
    expect(after.photo?.url).not.toBe(item.photo?.url);
    await page.close();
  });
});
