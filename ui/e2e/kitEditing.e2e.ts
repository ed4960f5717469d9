import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { settingsFor, startStack, TEST_USERS, type Stack } from './harness';
import { makeFaceVideo } from './fixtures/signin/fakeCamera';
import { pressFotografar } from './fixtures/cameraFrame';
import { openWithToasts, shownToasts } from './fixtures/signin/toastLog';

// Kit editing against the content service: data, photo, and item changes sent with a new weighing.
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

type KitItem = { id: number; name: string; isPackage: boolean; weight: number; photo?: { url: string } | null };
type Kit = { id: number; doctor: string; finalWeight: number; initialWeight: number; kitItems: KitItem[] };
type Entry = { kitLogType: { code: string }; newData: Record<string, unknown> | null };

async function readKit(id: number): Promise<Kit> {
  const answer = await stack.invoke('get', { input: { entity: 'kits', id: String(id), params: 'populate=kitItems,kitItems.photo' } });
  return (answer.value as { data: Kit }).data;
}

async function entries(kitId: number): Promise<Entry[]> {
  const answer = await stack.invoke('get', {
    input: { entity: 'kit-logs', params: `filters[kit][id][$eq]=${kitId}&populate=kitLogType&sort=id:asc` },
  });
  return (answer.value as { data: Entry[] }).data;
}

async function modifiedEntries(kitId: number): Promise<Entry[]> {
  return (await entries(kitId)).filter((entry) => entry.kitLogType.code === 'modified');
}

function open(path: string) {
  return openWithToasts(stack, TEST_USERS.estoque, settingsFor(TEST_USERS.estoque.location), path);
}

async function weigh(page: Page, gross: number) {
  stack.setScaleWeight(gross);
  await page.getByRole('button', { name: 'Avançar' }).click();
  await page.getByText(/Retire o (Kit|Item) do sensor/).waitFor();
  stack.setScaleWeight(0);
}

describe('kit editing', () => {
  it('saves changed data once a value differs, with a modified entry', async () => {
    const page = await open('/stock/edit/kit/1/step-1');
    const save = page.getByRole('button', { name: 'Salvar' });
    await expect.poll(() => page.getByLabel('Médico').inputValue()).toBe('Dr. Paulo Lima');
    expect(await page.getByLabel('Código de barras').inputValue()).toBe('00000001');
    expect(await save.isDisabled()).toBe(true);
    await page.getByLabel('Médico').fill('Dra. Nova');
    await save.click();
    await page.waitForURL('**/stock/kits');
    expect(await shownToasts(page)).toContain('Kit editado com sucesso!');
    expect((await readKit(1)).doctor).toBe('Dra. Nova');
    const modified = (await entries(1)).filter((entry) => entry.kitLogType.code === 'modified');
    expect(modified.at(-1)?.newData).toEqual({ doctor: 'Dra. Nova' });
    await page.close();
  });

  it('finishes when an edited item is then removed, though its update would fail', async () => {
    const { jwt } = (await stack.login(TEST_USERS.estoque)) as { jwt: string };
    const added = await stack.invoke('save', {
      input: {
        entity: 'kit-items',
        body: { kit: 1, name: 'Tesoura Mayo', isPackage: false, itemType: 2, weight: 0.2, weightMeasures: [0.2] },
      },
      token: jwt,
    });
    expect(added.ok).toBe(true);
    const page = await open('/stock/edit/kit/1/step-3');
    const kelly = page.getByRole('article', { name: 'Pinça Kelly' });
    await kelly.waitFor();

    await kelly.getByRole('button', { name: 'Editar' }).click();
    const wizard = page.getByTestId('kit-edit-item-wizard');
    await wizard.getByRole('button', { name: 'Pular' }).click();
    await wizard.getByLabel('Nome').fill('Pinça Kelly curva');
    await wizard.getByRole('button', { name: 'Salvar' }).click();
    const renamed = page.getByRole('article', { name: 'Pinça Kelly curva' });
    await renamed.waitFor();
    await renamed.getByRole('button', { name: 'Deletar' }).click();
    await page
      .getByRole('alertdialog')
      .getByRole('button', { name: /deletar/i })
      .click();
    await renamed.waitFor({ state: 'detached' });

    const next = page.getByRole('button', { name: 'Continuar' });
    await expect.poll(() => next.isEnabled()).toBe(true);
    await next.click();
    await weigh(page, 4.4);
    const finish = page.getByRole('button', { name: 'Finalizar' });
    await expect.poll(() => finish.isEnabled(), { timeout: 30_000 }).toBe(true);
    await stack.clearBackendRequests();
    await fetch(`${stack.serviceUrl}/__test/fail`, {
      method: 'POST',
      body: JSON.stringify({ method: 'PUT', path: '/api/kit-items/1', status: 500 }),
    });
    await finish.click();
    await page.waitForURL('**/stock/kits');
    expect(await shownToasts(page)).toContain('Editado com sucesso.');

    expect((await readKit(1)).kitItems.map((item) => item.name).sort()).toEqual(['Caixa metálica', 'Tesoura Mayo']);
    // The page writes the items' entry without waiting for it: it may land after the screen moved on.
    await expect.poll(async () => (await modifiedEntries(1)).length).toBe(1);
    const itemCalls = (await stack.backendRequests()).filter((request) => request.path === '/api/kit-items/1');
    expect(itemCalls.map((request) => request.method)).toEqual(['DELETE']);
    expect(
      await page.evaluate(() => [localStorage.getItem('edit-deleted-items'), localStorage.getItem('edit-kit-final-weighting')]),
    ).toEqual([null, null]);
    await page.close();
  });

  it('says why "Continuar" is disabled once the only box was removed', async () => {
    const page = await open('/stock/edit/kit/1/step-3');
    const box = page.getByRole('article', { name: 'Caixa metálica' });
    await box.getByRole('button', { name: 'Deletar' }).click();
    await page
      .getByRole('alertdialog')
      .getByRole('button', { name: /deletar/i })
      .click();
    await box.waitFor({ state: 'detached' });
    await page.getByText('É necessário adicionar pelo menos uma caixa e um item.').waitFor();
    const reason = page.getByText('O botão Continuar fica desabilitado até que o kit tenha pelo menos uma caixa e um item.');
    await reason.waitFor();
    expect(await page.getByRole('button', { name: 'Continuar' }).isDisabled()).toBe(true);
    await reason.scrollIntoViewIfNeeded();
    await stack.screenshot(page, 'kit-edit-only-box-removed');
    await page.close();
  });

  it('sends removed and added items with the new weighing, once, after a failed first try', async () => {
    const page = await open('/stock/edit/kit/1/step-3');
    await page.getByRole('article', { name: 'Pinça Kelly' }).waitFor();
    const next = page.getByRole('button', { name: 'Continuar' });
    expect(await next.isDisabled()).toBe(true);

    await page.getByRole('article', { name: 'Pinça Kelly' }).getByRole('button', { name: 'Deletar' }).click();
    await page
      .getByRole('alertdialog')
      .getByRole('button', { name: /deletar/i })
      .click();
    // Only the box is left: the kit needs an item again before it may go on.
    await page.getByText('É necessário adicionar pelo menos uma caixa e um item.').waitFor();
    expect(await next.isDisabled()).toBe(true);

    await page.getByRole('button', { name: 'Adicionar novo item' }).click();
    const wizard = page.getByTestId('kit-edit-item-wizard');
    await wizard.getByRole('button', { name: 'Pular' }).click();
    await wizard.getByLabel('Nome').fill('Tesoura nova');
    await wizard.getByRole('combobox', { name: 'Tipo do item' }).click();
    await page.getByRole('option', { name: 'Tesoura' }).click();
    await wizard.getByRole('button', { name: 'Continuar' }).click();
    await pressFotografar(page, wizard);
    await expect.poll(() => wizard.getByRole('button', { name: 'Continuar' }).isEnabled(), { timeout: 30_000 }).toBe(true);
    await wizard.getByRole('button', { name: 'Continuar' }).click();
    await weigh(page, 0.2);
    await expect.poll(() => wizard.getByRole('button', { name: 'Finalizar' }).isEnabled(), { timeout: 30_000 }).toBe(true);
    await wizard.getByRole('button', { name: 'Finalizar' }).click();
    await page.getByRole('article', { name: 'Tesoura nova' }).waitFor();
    await expect.poll(() => next.isEnabled()).toBe(true);
    await stack.screenshot(page, 'kit-edit-items');

    // Leaving with changes pending asks first; declining stays.
    const declined = new Promise<void>((resolve) => page.once('dialog', (dialog) => void dialog.dismiss().then(resolve)));
    await page.getByRole('navigation', { name: 'Módulos' }).getByRole('button', { name: 'Dashboard' }).click();
    await declined;
    // The answer has reached the page once it runs its next task: only then may it have moved on.
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(new URL(page.url()).pathname).toBe('/stock/edit/kit/1/step-3/step-1');

    await next.click();
    await weigh(page, 4.6);
    const finish = page.getByRole('button', { name: 'Finalizar' });
    await expect.poll(() => finish.isEnabled(), { timeout: 30_000 }).toBe(true);
    await fetch(`${stack.serviceUrl}/__test/fail`, {
      method: 'POST',
      body: JSON.stringify({ method: 'POST', path: '/api/kit-items', status: 500 }),
    });
    await finish.click();
    await expect.poll(() => shownToasts(page)).toContainEqual(expect.stringContaining('Tesoura nova'));
    expect(new URL(page.url()).pathname).toBe('/stock/edit/kit/1/step-3/step-2');
    await expect.poll(() => finish.isEnabled()).toBe(true);
    await finish.click();
    await page.waitForURL('**/stock/kits');
    expect(await shownToasts(page)).toContain('Editado com sucesso.');

    const kit = await readKit(1);
    expect(kit.kitItems.map((item) => item.name).sort()).toEqual(['Caixa metálica', 'Tesoura nova']);
    expect(kit.kitItems.find((item) => item.name === 'Tesoura nova')?.photo?.url).toBeTruthy();
    expect(kit).toMatchObject({ initialWeight: 4.6, finalWeight: 4.6 });
    await expect.poll(async () => JSON.stringify((await modifiedEntries(1)).at(-1)?.newData ?? null)).toContain('Tesoura nova');
    expect(
      await page.evaluate(() => [localStorage.getItem('edit-deleted-items'), localStorage.getItem('edit-kit-final-weighting')]),
    ).toEqual([null, null]);
    await page.close();
  });
});
