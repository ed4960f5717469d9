import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openSignedIn, startStack, TEST_USERS, type BackendRequest, type Stack } from './harness';

let stack: Stack;

beforeAll(async () => {
  stack = await startStack();
});
afterAll(async () => {
  await stack?.stop();
});

function kitReads(requests: BackendRequest[]) {
  return requests.filter((r) => r.method === 'GET' && r.path === '/api/kits').map((r) => decodeURIComponent(r.query));
}

async function lastKitRead() {
  const reads = kitReads(await stack.backendRequests());
  return reads[reads.length - 1] ?? '';
}

describe('kit list queries', () => {
  it('sends search, sort, page size and filters to the content service', async () => {
    const page = await openSignedIn(stack, TEST_USERS.estoque, '/stock/kits');
    await page.getByText('KIT LAPAROSCOPIA', { exact: false }).first().waitFor();
    await expect.poll(lastKitRead).toContain('pagination[pageSize]=12&pagination[page]=1');
    expect(await lastKitRead()).toContain('sort[0]=updatedAt:desc&populate=photo,status');
    await stack.screenshot(page, 'kit-list');

    await stack.clearBackendRequests();
    await page.getByPlaceholder('Pesquisar por nome').pressSequentially('Orto', { delay: 30 });
    await expect.poll(lastKitRead).toContain('filters[name][$containsi]=Orto');
    await expect.poll(() => page.getByTestId('list-preview').innerText()).not.toMatch(/Laparoscopia/i);
    expect(await page.getByTestId('list-preview').innerText()).toMatch(/KIT ORTOPEDIA/i);

    await page.getByRole('button', { name: 'Ordenar por' }).click();
    await page.getByRole('menuitemradio', { name: 'A a Z' }).click();
    await expect.poll(lastKitRead).toContain('sort[0]=name:asc');

    await page.goto(`${stack.pageUrl}/stock/kits?page=2&pageSize=12`);
    await page.getByRole('button', { name: 'Itens por página' }).click();
    await page.getByRole('menuitemradio', { name: '24' }).click();
    await expect.poll(lastKitRead).toContain('pagination[pageSize]=24&pagination[page]=1');
    expect(new URL(page.url()).searchParams.get('page')).toBe('1');

    await page.getByRole('combobox', { name: 'status' }).click();
    await page.getByRole('option', { name: 'Disponível' }).click();
    await expect.poll(lastKitRead).toContain('filters[status][id][$eq]=1');
    expect(await page.getByTestId('list-preview').innerText()).toMatch(/KIT LAPAROSCOPIA/i);
    await stack.screenshot(page, 'kit-list-filtered');
    await page.close();
  });

  it('percent-encodes typed text so it cannot add a filter', async () => {
    const page = await openSignedIn(stack, TEST_USERS.estoque, '/stock/kits');
    await page.getByTestId('list-preview').waitFor();
    await stack.clearBackendRequests();
    await page.getByPlaceholder('Pesquisar por nome').fill('a&filters[id][$eq]=2');
    await expect.poll(async () => (await stack.backendRequests()).filter((r) => r.path === '/api/kits').length).toBeGreaterThan(0);
    const raw = (await stack.backendRequests()).filter((r) => r.path === '/api/kits').pop()!.query;
    expect(raw).not.toMatch(/&filters\[id\]/);
    expect(decodeURIComponent(raw)).toContain('filters[name][$containsi]=a&filters[id][$eq]=2');
    await page.close();
  });
});
