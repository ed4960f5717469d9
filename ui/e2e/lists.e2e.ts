import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { settingsFor, startStack, TEST_USERS, type BackendRequest, type Stack } from './harness';
import { recordToasts, shownToasts } from './fixtures/signin/toastLog';

let stack: Stack;

beforeAll(async () => {
  stack = await startStack();
});
afterAll(async () => {
  await stack?.stop();
});
beforeEach(async () => {
  // Deletes change the seed; every test starts from it.
  await fetch(`${stack.serviceUrl}/__test/reset`, { method: 'POST' });
});

function reads(requests: BackendRequest[], path: string) {
  return requests.filter((r) => r.method === 'GET' && r.path === path).map((r) => decodeURIComponent(r.query));
}

async function lastRead(path = '/api/kits') {
  const all = reads(await stack.backendRequests(), path);
  return all[all.length - 1] ?? '';
}

// Typing sends a read per key, and the page's reads run side by side: they may reach the service
// in any order (the page keeps only the newest answer), so the last to arrive need not be the
// search's own.
async function someRead(text: string, path = '/api/kits') {
  return reads(await stack.backendRequests(), path).some((query) => query.includes(text));
}

// Signed in at the stock kiosk, with every toast kept from the first screen on.
async function openList(path: string) {
  const page = await stack.newPage();
  await recordToasts(page);
  const authUser = await stack.login(TEST_USERS.estoque);
  await stack.seedStorage(page, { config: settingsFor(TEST_USERS.estoque.location), authUser });
  await page.goto(stack.pageUrl + path);
  return page;
}

const cards = (page: Page) => page.getByRole('article');

async function failNext(method: string, path: string, status = 500) {
  await fetch(`${stack.serviceUrl}/__test/fail`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ method, path, status }),
  });
}

async function record(entity: string, id: number) {
  const answer = await stack.invoke('get', { input: { entity, id: String(id) } });
  return answer.ok ? (answer.value as { data: unknown }).data : undefined;
}

describe('kit list queries', () => {
  it('sends search, sort, page size and filters to the content service', async () => {
    const page = await openList('/stock/kits');
    await page.getByRole('heading', { name: 'Kit Laparoscopia' }).waitFor();
    await expect.poll(() => lastRead()).toContain('pagination[pageSize]=12&pagination[page]=1');
    expect(await lastRead()).toContain('sort[0]=updatedAt:desc&populate=photo,status,kitItems,location');
    await stack.screenshot(page, 'kit-list');

    await stack.clearBackendRequests();
    await page.getByPlaceholder('Pesquisar kit').pressSequentially('Orto', { delay: 30 });
    await expect.poll(() => someRead('filters[name][$containsi]=Orto')).toBe(true);
    await expect.poll(() => cards(page).count()).toBe(1);
    expect(await cards(page).first().innerText()).toMatch(/Kit Ortopedia/);

    await page.getByRole('button', { name: 'Ordenar por' }).click();
    await page.getByRole('menuitemradio', { name: 'A a Z' }).click();
    await expect.poll(() => lastRead()).toContain('sort[0]=name:asc');

    // The shared page-size menu starts the list again at page 1.
    await page.goto(`${stack.pageUrl}/stock/kits?page=2&pageSize=12`);
    await page.getByRole('button', { name: 'Itens por página' }).click();
    await page.getByRole('menuitemradio', { name: '24' }).click();
    await expect.poll(() => lastRead()).toContain('pagination[pageSize]=24&pagination[page]=1');
    expect(new URL(page.url()).searchParams.get('page')).toBe('1');

    await page.getByRole('button', { name: 'Filtros' }).click();
    await page.getByRole('combobox', { name: 'status' }).click();
    await page.getByRole('option', { name: 'Disponível' }).click();
    await expect.poll(() => lastRead()).toContain('filters[status][id][$eq]=1');
    await expect.poll(() => cards(page).count()).toBe(1);
    expect(await cards(page).first().innerText()).toMatch(/Kit Laparoscopia/);
    await page.getByRole('combobox', { name: 'medicalSpecialty' }).click();
    await page.getByRole('option').first().click();
    await expect.poll(() => lastRead()).toMatch(/filters\[medicalSpecialty\]\[id\]\[\$eq\]=\d/);
    await stack.screenshot(page, 'kit-list-filtered');

    // Every control shows what the address holds, also once "Limpar Filtros" or the back button changed it.
    const searchBox = page.getByPlaceholder('Pesquisar kit');
    const status = page.getByRole('combobox', { name: 'status' });
    const specialty = page.getByRole('combobox', { name: 'medicalSpecialty' });
    const shown = async () => [await searchBox.inputValue(), await status.innerText(), await specialty.innerText()];
    await searchBox.pressSequentially('Lap', { delay: 30 });
    await expect.poll(() => someRead('filters[name][$containsi]=Lap')).toBe(true);
    const filtered = await shown();
    expect(filtered.slice(0, 2)).toEqual(['Lap', 'Disponível']);
    expect(filtered[2]).not.toBe('Especialidade médica');

    await page.getByRole('button', { name: 'Limpar Filtros' }).click();
    expect(new URL(page.url()).search).toBe('');
    await expect
      .poll(() => lastRead())
      .toBe('pagination[pageSize]=12&pagination[page]=1&sort[0]=updatedAt:desc&populate=photo,status,kitItems,location');
    await expect(page.getByRole('button', { name: 'Limpar Filtros' }).isDisabled()).resolves.toBe(true);
    await expect.poll(shown).toEqual(['', 'Status', 'Especialidade médica']);
    await stack.screenshot(page, 'kit-list-cleared');
    await page.goBack();
    await expect.poll(shown).toEqual(filtered);
    await page.goForward();
    await expect.poll(shown).toEqual(['', 'Status', 'Especialidade médica']);
    // The next keystroke starts from the empty box, not from the old text.
    await searchBox.pressSequentially('Or', { delay: 30 });
    await expect.poll(() => new URL(page.url()).searchParams.get('query')).toBe('Or');
    expect(await searchBox.inputValue()).toBe('Or');
    await page.close();
  });

  it('percent-encodes typed text so it cannot add a filter', async () => {
    const page = await openList('/stock/kits');
    await page.getByTestId('stock-list').waitFor();
    await stack.clearBackendRequests();
    await page.getByPlaceholder('Pesquisar kit').fill('a&filters[id][$eq]=2');
    // The search's own read: a late read of the unfiltered list may come first.
    const searchReads = async () =>
      (await stack.backendRequests()).filter((r) => r.path === '/api/kits' && decodeURIComponent(r.query).includes('$containsi'));
    await expect.poll(async () => (await searchReads()).length).toBeGreaterThan(0);
    const raw = (await searchReads()).pop()!.query;
    expect(raw).not.toMatch(/&filters\[id\]/);
    expect(decodeURIComponent(raw)).toContain('filters[name][$containsi]=a&filters[id][$eq]=2');
    await page.close();
  });

  it.each([
    ['/stock/kits?itemType=2&status=1', '/api/kits', 'itemType', 'Kit Laparoscopia'],
    ['/stock/items?medicalSpecialty=1&status=1', '/api/items', 'medicalSpecialty', 'Tesoura Mayo avulsa'],
  ])('%s loads: no filter on a field the collection lacks', async (address, path, missing, shown) => {
    const page = await openList(address);
    await page.getByRole('heading', { name: shown }).waitFor();
    const query = await lastRead(path);
    expect(query).toContain('filters[status][id][$eq]=1');
    expect(query).not.toContain(`filters[${missing}]`);
    await page.close();
  });

  it('each card reads its own record for its edit menu, which leads to the edit pages', async () => {
    await stack.clearBackendRequests();
    const page = await openList('/stock/kits');
    await page.getByRole('heading', { name: 'Kit Laparoscopia' }).waitFor();
    await expect
      .poll(
        async () => [...reads(await stack.backendRequests(), '/api/kits/1'), ...reads(await stack.backendRequests(), '/api/kits/2')].length,
      )
      .toBe(2);
    expect(await lastRead('/api/kits/1')).toBe(
      'populate=photo,sterilizationType,medicalSpecialty,kitItems,kitItems.packageType,kitItems.photo',
    );
    const laparoscopia = cards(page).filter({ hasText: 'Kit Laparoscopia' });
    expect(await laparoscopia.innerText()).toMatch(/2 itens/);
    await laparoscopia.getByRole('button', { name: 'Editar' }).click();
    const entries = page.getByRole('menuitem');
    expect(await entries.allInnerTexts()).toEqual(['Informações do Cadastro', 'Fotografia', 'Informações dos Itens']);
    await stack.screenshot(page, 'kit-list-edit-menu');
    await page.getByRole('menuitem', { name: 'Informações dos Itens' }).click();
    await expect.poll(() => new URL(page.url()).pathname).toMatch(/^\/stock\/edit\/kit\/1\/step-3/);
    await page.close();
  });
});

describe('kit and item deletes', () => {
  it('deletes a kit\'s items before the kit, with its "deleted" entry', async () => {
    const page = await openList('/stock/kits');
    const card = cards(page).filter({ hasText: 'Kit Laparoscopia' });
    await card.waitFor();
    await stack.clearBackendRequests();
    await card.getByRole('button', { name: 'Deletar' }).click();
    await page.getByRole('alertdialog').getByRole('button', { name: 'Deletar' }).click();
    await expect.poll(async () => (await shownToasts(page)).join('|')).toContain('Kit deletado com sucesso!');
    await expect.poll(() => cards(page).count()).toBe(1);

    const deletes = (await stack.backendRequests()).filter((r) => r.method === 'DELETE').map((r) => r.path);
    expect(deletes).toEqual(['/api/kit-items/1', '/api/kit-items/2', '/api/kits/1']);
    expect(await record('kits', 1)).toBeUndefined();
    expect(await record('kit-items', 1)).toBeUndefined();
    const logs = await stack.invoke('get', {
      input: { entity: 'kit-logs', params: 'filters[kitLogType][code][$eq]=deleted&populate=kitLogType' },
    });
    expect((logs.value as { data: unknown[] }).data).toHaveLength(1);
    await page.close();
  });

  it('keeps the kit whole when one of its items cannot be deleted', async () => {
    const page = await openList('/stock/kits');
    const card = cards(page).filter({ hasText: 'Kit Ortopedia' });
    await card.waitFor();
    await failNext('DELETE', '/api/kit-items/3');
    await stack.clearBackendRequests();
    await card.getByRole('button', { name: 'Deletar' }).click();
    await page.getByRole('alertdialog').getByRole('button', { name: 'Deletar' }).click();
    await expect.poll(async () => (await shownToasts(page)).join('|')).toContain('Erro ao deletar kit!');
    const deletes = (await stack.backendRequests()).filter((r) => r.method === 'DELETE').map((r) => r.path);
    expect(deletes).toEqual(['/api/kit-items/3']);
    expect(await record('kits', 2)).toMatchObject({ id: 2 });
    expect(await record('kit-items', 3)).toMatchObject({ id: 3 });
    await expect.poll(() => cards(page).count()).toBe(2);
    expect((await shownToasts(page)).join('|')).not.toContain('Kit deletado com sucesso!');
    await page.close();
  });

  it('deletes an item, then shows the empty list with its link', async () => {
    const page = await openList('/stock/items');
    const card = cards(page).filter({ hasText: 'Tesoura Mayo avulsa' });
    await card.waitFor();
    await card.getByRole('button', { name: 'Deletar' }).click();
    await page.getByRole('alertdialog').getByRole('button', { name: 'Deletar' }).click();
    await expect.poll(async () => (await shownToasts(page)).join('|')).toContain('Item deletado com sucesso!');
    await page.getByText('Nenhum item cadastrado até o momento.').waitFor();
    expect(await page.getByRole('link', { name: 'novo item' }).getAttribute('href')).toBe('/register/item');
    expect(await record('items', 1)).toBeUndefined();
    await stack.screenshot(page, 'item-list-empty');
    await page.close();
  });

  it('shows "Erro ao deletar item!" and keeps the card when the delete fails', async () => {
    const page = await openList('/stock/items');
    const card = cards(page).filter({ hasText: 'Tesoura Mayo avulsa' });
    await card.waitFor();
    await failNext('DELETE', '/api/items/1');
    await card.getByRole('button', { name: 'Deletar' }).click();
    await page.getByRole('alertdialog').getByRole('button', { name: 'Deletar' }).click();
    await expect.poll(async () => (await shownToasts(page)).join('|')).toContain('Erro ao deletar item!');
    await expect.poll(() => cards(page).count()).toBe(1);
    await page.close();
  });
});
