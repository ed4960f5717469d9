import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page, Request } from 'playwright-core';
import { openSignedIn, startStack, STRAPI_URL, TEST_USERS, type Stack } from './harness';
import { scanCode as scan } from './fixtures/codeReader';

let stack: Stack;
// The page can take a few seconds to start when several browser test files run side by side.
const WAIT = { timeout: 30_000 };
let jwt: string;

const KIT_1 = '76656c6d00000001';
const KIT_2 = '76656c6d00000002';
const LOOSE_ITEM = '76656c6d10000001';
const KIT_ITEM_2 = '76656c6d20000002';
const ORPHAN_ITEM = '76656c6d20000009';

async function save(input: Record<string, unknown>) {
  const answer = await stack.invoke('save', { input, token: jwt });
  if (!answer.ok) throw new Error(`save failed: ${JSON.stringify(answer.error)}`);
  return answer.value as { data: { id: number } };
}

beforeAll(async () => {
  stack = await startStack();
  jwt = ((await stack.login(TEST_USERS.estoque)) as { jwt: string }).jwt;
  // The second item of kit 1 gets a code of its own; an item and a kit share kit 2's code;
  // a kit item of no kit has a code too.
  await save({ entity: 'kit-items', id: '2', body: { barcode: KIT_ITEM_2 } });
  await save({ entity: 'items', body: { name: 'Pinça com código de kit', barcode: KIT_2, description: 'x' } });
  await save({ entity: 'kit-items', body: { name: 'Pinça sem kit', barcode: ORPHAN_ITEM, amount: 3 } });
});
afterAll(async () => {
  await stack?.stop();
});

// The reader types like a keyboard and ends the code with Enter.

async function openConsultation(): Promise<Page> {
  const page = await openSignedIn(stack, TEST_USERS.estoque, '/consultation');
  await page.getByRole('heading', { name: 'Leitura do QR Code' }).waitFor();
  expect(new URL(page.url()).pathname).toBe('/consultation/step-1');
  return page;
}

const details = (page: Page) => page.getByTestId('consultation-details');
const rowText = (page: Page, field: string) => details(page).locator(`[data-field="${field}"]`).innerText();

async function carouselCards(page: Page) {
  const cards = page.locator('[data-testid="kit-items"] .p-carousel-item');
  await cards.first().waitFor();
  return cards.evaluateAll((items) =>
    items.map((item) => {
      const card = item.firstElementChild as HTMLElement;
      return { name: (card.querySelector('p')?.textContent ?? '').trim(), highlighted: card.className.includes('border-green-500') };
    }),
  );
}

describe('consultation by scanned code', () => {
  it('shows a kit with its fields and items', async () => {
    const page = await openConsultation();
    await scan(page, KIT_1);
    await details(page).waitFor();
    expect(new URL(page.url()).pathname).toBe('/consultation/step-2');
    expect(await rowText(page, 'name')).toBe('Nome do Kit: Kit Laparoscopia');
    expect(await rowText(page, 'status')).toBe('Status: Disponível');
    expect(await rowText(page, 'location')).toBe('Localidade: Stock');
    expect(await rowText(page, 'hasWeightDivergence')).toBe('Possui divergência: Não');
    expect(await details(page).getByText(KIT_1).count()).toBe(1);
    const photo = await details(page).locator('img').first().getAttribute('src');
    expect(photo).toMatch(new RegExp(`^${STRAPI_URL}/uploads/`));
    expect((await carouselCards(page)).map((card) => card.highlighted)).toEqual([false, false]);
    await details(page).locator('[data-field="id"]').scrollIntoViewIfNeeded();
    await stack.screenshot(page, 'consultation-kit');
    await page.close();
  });

  it('shows a kit item as its kit, with the scanned item first and highlighted; a new code replaces it in place', async () => {
    const page = await openConsultation();
    await scan(page, KIT_ITEM_2);
    await details(page).waitFor();
    expect(await rowText(page, 'name')).toBe('Nome do Kit: Kit Laparoscopia');
    expect(await details(page).getByText(KIT_1).count()).toBe(1);
    expect(await carouselCards(page)).toEqual([
      { name: 'Caixa metálica', highlighted: true },
      { name: 'Pinça Kelly', highlighted: false },
    ]);
    await stack.screenshot(page, 'consultation-kit-item');
    await page.getByText('ITENS DO KIT').scrollIntoViewIfNeeded();
    await stack.screenshot(page, 'consultation-kit-item-carousel');

    await scan(page, LOOSE_ITEM);
    await expect.poll(() => rowText(page, 'name'), WAIT).toBe('Nome do Item: Tesoura Mayo avulsa');
    expect(new URL(page.url()).pathname).toBe('/consultation/step-2');
    expect(await rowText(page, 'doctor')).toBe('Médico: Dr. Paulo Lima');
    expect(await details(page).locator('[data-field="hasWeightDivergence"]').count()).toBe(0);
    expect(await page.getByTestId('kit-items').count()).toBe(0);
    await stack.screenshot(page, 'consultation-item');
    await page.close();
  });

  it('shows the kit when a kit and an item share a code, and a kit item of no kit as itself', async () => {
    const page = await openConsultation();
    await scan(page, KIT_2);
    await details(page).waitFor();
    expect(await rowText(page, 'name')).toBe('Nome do Kit: Kit Ortopedia');

    await scan(page, ORPHAN_ITEM);
    await expect.poll(() => rowText(page, 'name'), WAIT).toBe('Nome do Item: Pinça sem kit');
    expect(await rowText(page, 'amount')).toBe('Quantidade: 3');
    await page.close();
  });

  it('says so for an unknown code and stays on the scan step', async () => {
    const page = await openConsultation();
    await scan(page, 'CODIGO-QUE-NAO-EXISTE');
    await page.getByText('Nenhum registro encontrado com esse QR Code.').waitFor();
    expect(new URL(page.url()).pathname).toBe('/consultation/step-1');
    await stack.screenshot(page, 'consultation-unknown');
    await page.close();
  });

  it('shows the later of two fast scans when the earlier lookup answers last', async () => {
    const page = await openConsultation();
    // Holds back the first read of the first code until the second code is shown, so its lookup ends last.
    let heldBack = false;
    let release = () => {};
    const released = new Promise<void>((resolve) => (release = resolve));
    let lateAnswered = () => {};
    const lateAnswer = new Promise<void>((resolve) => (lateAnswered = resolve));
    await page.route('**/ipc', async (route) => {
      if (!heldBack && route.request().postData()?.includes(LOOSE_ITEM)) {
        heldBack = true;
        await released;
        const response = await route.fetch();
        await route.fulfill({ response });
        lateAnswered();
        return;
      }
      await route.continue();
    });
    // Page calls sent from here on; one that was under way before settles without counting.
    const open = new Set<Request>();
    page.on('request', (request) => void (request.url().endsWith('/ipc') && open.add(request)));
    const settled = (request: Request) => void open.delete(request);
    page.on('requestfinished', settled);
    page.on('requestfailed', settled);
    const inFlight = () => open.size;
    await scan(page, LOOSE_ITEM);
    await scan(page, KIT_1);
    await expect.poll(() => rowText(page, 'name'), WAIT).toBe('Nome do Kit: Kit Laparoscopia');
    release();
    await lateAnswer;
    // The late lookup may read more after its first answer: wait until no page call is left, then
    // give its last answer a drawn frame.
    await expect.poll(inFlight, WAIT).toBe(0);
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
    await expect.poll(inFlight, WAIT).toBe(0);
    expect(await rowText(page, 'name')).toBe('Nome do Kit: Kit Laparoscopia');
    await page.close();
  });
});
