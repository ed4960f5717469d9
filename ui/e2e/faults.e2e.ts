import fs from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { settingsFor, startStack, TEST_USERS, type KioskSettingsSeed, type Stack } from './harness';
import { recordToasts, shownToasts } from './fixtures/signin/toastLog';

// A content service that goes wrong while the operator works: stopped, slow, or answering errors,
// broken JSON, nothing, or a cut connection. One stack for the whole file.
let stack: Stack;

beforeAll(async () => {
  stack = await startStack();
});
afterAll(async () => {
  await stack?.stop();
});
beforeEach(async () => {
  await stack.startService();
  await stack.reset();
}, 30_000);

type Fault = { kind: 'status'; status: number } | { kind: 'malformed' | 'empty' | 'drop' } | { kind: 'down' };

const FAULTS: Array<[string, Fault]> = [
  ['a server error', { kind: 'status', status: 500 }],
  ['a reply that is not JSON', { kind: 'malformed' }],
  ['an empty reply', { kind: 'empty' }],
  ['a dropped connection', { kind: 'drop' }],
  ['the service stopped', { kind: 'down' }],
];

async function inject(rule: Record<string, unknown>) {
  const response = await fetch(`${stack.serviceUrl}/__test/fail`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(rule),
  });
  if (!response.ok) throw new Error(`fault refused: ${await response.text()}`);
}

// The next request to METHOD PATH goes wrong as FAULT; a stopped service fails every request.
async function breakNext(fault: Fault, method: string, path: string) {
  if (fault.kind === 'down') await stack.stopService();
  else await inject({ method, path, ...fault });
}

async function open(pathName: string, extra: KioskSettingsSeed = {}): Promise<Page> {
  const page = await stack.newPage();
  await recordToasts(page);
  const authUser = await stack.login(TEST_USERS.estoque);
  await stack.seedStorage(page, { config: settingsFor(TEST_USERS.estoque.location, extra), authUser });
  await page.goto(stack.pageUrl + pathName);
  return page;
}

type Item = { id: number; name: string; doctor: string; barcode: string };

async function item(id: number): Promise<Item> {
  const answer = await stack.invoke('get', { input: { entity: 'items', id: String(id) } });
  if (!answer.ok) throw new Error(`item read failed: ${JSON.stringify(answer.error)}`);
  return (answer.value as { data: Item }).data;
}

async function firstItem(): Promise<Item> {
  const answer = await stack.invoke('get', { input: { entity: 'items', params: 'sort=id:asc' } });
  return (answer.value as { data: Item[] }).data[0];
}

const LIST_FAILED = 'Não foi possível carregar a lista. Verifique a conexão com o servidor e tente novamente.';
const SAVE_FAILED = 'Aconteceu uma falha ao editar o item. Tente novamente.';

describe('a list read that goes wrong', () => {
  it.each(FAULTS)('%s: says so, keeps the search, and reads again on request', async (_, fault) => {
    const page = await open('/stock/kits');
    await page.getByRole('heading', { name: 'Kit Laparoscopia' }).waitFor();
    await breakNext(fault, 'GET', '/api/kits');
    await page.getByPlaceholder('Pesquisar kit').fill('Orto');
    const alert = page.getByRole('alert').filter({ hasText: LIST_FAILED });
    await alert.waitFor({ timeout: 30_000 });
    if (fault.kind === 'down') await stack.startService();
    await alert.getByRole('button', { name: 'Tentar novamente' }).click();
    await page.getByRole('heading', { name: 'Kit Ortopedia' }).waitFor({ timeout: 30_000 });
    expect(await page.getByPlaceholder('Pesquisar kit').inputValue()).toBe('Orto');
    expect(await page.getByRole('heading', { name: 'Kit Laparoscopia' }).count()).toBe(0);
    expect(await alert.count()).toBe(0);
    await page.close();
  });
});

// Client-side, as a menu tile does: a reload would wait at the start-up gate for the service.
async function goTo(page: Page, pathName: string) {
  await page.evaluate((target) => {
    history.pushState(null, '', target);
    dispatchEvent(new PopStateEvent('popstate'));
  }, pathName);
}

describe('a surgery list read while the service is down', () => {
  it.each([
    ['/surgery-room', 'Nenhuma cirurgia confirmada para esta sala.'],
    ['/surgery-center', 'Ainda não existem cirurgias disponíveis para este centro cirúrgico.'],
    ['/output', 'Não existem cirurgias disponíveis para saída de estoque.'],
  ])('%s says the read failed, never "%s", and reads again on request', async (pathName, emptyText) => {
    const page = await open('/');
    await page.getByRole('heading', { name: 'Dashboard' }).waitFor();
    await stack.stopService();
    await goTo(page, pathName);
    const alert = page.getByRole('alert').filter({ hasText: 'As cirurgias não puderam ser lidas.' }).first();
    await alert.waitFor({ timeout: 30_000 });
    expect(await page.getByText(emptyText).count()).toBe(0);
    await stack.screenshot(page, `list-read-failed${pathName.replaceAll('/', '-')}`);
    await stack.startService();
    await alert.getByRole('button', { name: 'Tentar novamente' }).click();
    await page
      .getByRole('alert')
      .filter({ hasText: 'As cirurgias não puderam ser lidas.' })
      .first()
      .waitFor({ state: 'detached', timeout: 30_000 });
    await page.close();
  });
});

describe('a password login', () => {
  it('says the server cannot be reached while it is down, and that the credentials are wrong once it answers', async () => {
    const page = await stack.newPage();
    await stack.seedStorage(page, { config: settingsFor(TEST_USERS.estoque.location) });
    await page.goto(stack.pageUrl + '/login');
    const login = async (password: string) => {
      await page.getByPlaceholder('Insira seu usuário').fill(TEST_USERS.estoque.identifier);
      await page.getByPlaceholder('Insira sua senha').fill(password);
      await page.getByRole('button', { name: 'Login', exact: true }).click();
    };
    await page.getByPlaceholder('Insira seu usuário').waitFor();
    await stack.stopService();
    await login(TEST_USERS.estoque.password);
    await page.getByText('Não foi possível conectar ao servidor.').waitFor({ timeout: 30_000 });
    expect(await page.getByText('Credenciais inválidas ou usuário não autorizado!').count()).toBe(0);
    await stack.screenshot(page, 'login-server-down');
    await stack.startService();
    await login('senha-errada');
    await page.getByText('Credenciais inválidas ou usuário não autorizado!').waitFor({ timeout: 30_000 });
    expect(await page.getByText('Não foi possível conectar ao servidor.').count()).toBe(0);
    expect(new URL(page.url()).pathname).toBe('/login');
    await page.close();
  });
});

describe('an item save that goes wrong', () => {
  it.each(FAULTS)('%s: says so in Portuguese, keeps what was typed, and the same save then goes through', async (_, fault) => {
    const before = await firstItem();
    const page = await open(`/stock/edit/item/${before.id}/step-1`);
    const save = page.getByRole('button', { name: 'Salvar' });
    await expect.poll(() => page.getByLabel('Nome').inputValue()).toBe(before.name);
    await page.getByLabel('Médico').fill('Dr. Novo');
    await breakNext(fault, 'PUT', `/api/items/${before.id}`);
    await save.click();
    await expect.poll(() => shownToasts(page), { timeout: 30_000 }).toContain(SAVE_FAILED);
    expect(new URL(page.url()).pathname).toContain(`/stock/edit/item/${before.id}/step-1`);
    expect(await page.getByLabel('Médico').inputValue()).toBe('Dr. Novo');
    if (fault.kind === 'down') await stack.startService();
    expect((await item(before.id)).doctor).toBe(before.doctor);

    await expect.poll(() => save.isEnabled()).toBe(true);
    await save.click();
    await page.waitForURL('**/stock/items', { timeout: 30_000 });
    expect(await shownToasts(page)).toContain('Item editado com sucesso!');
    expect(await item(before.id)).toMatchObject({ doctor: 'Dr. Novo', name: before.name, barcode: before.barcode });
    await page.close();
  });

  it('waits out a service that takes 5 s: the button stays off, one write, then success', async () => {
    const before = await firstItem();
    const page = await open(`/stock/edit/item/${before.id}/step-1`);
    const save = page.getByRole('button', { name: 'Salvar' });
    await expect.poll(() => page.getByLabel('Nome').inputValue()).toBe(before.name);
    await page.getByLabel('Médico').fill('Dra. Paciente');
    await inject({ method: 'PUT', path: `/api/items/${before.id}`, kind: 'slow', delayMs: 5000 });
    await stack.clearBackendRequests();
    await save.click();
    await expect.poll(() => save.isDisabled()).toBe(true);
    await save.click({ force: true, timeout: 1000 }).catch(() => undefined);
    await page.waitForURL('**/stock/items', { timeout: 20_000 });
    const writes = (await stack.backendRequests()).filter((r) => r.method === 'PUT' && r.path === `/api/items/${before.id}`);
    expect(writes).toHaveLength(1);
    expect(await shownToasts(page)).not.toContain(SAVE_FAILED);
    expect((await item(before.id)).doctor).toBe('Dra. Paciente');
    await page.close();
  });
});

describe('the clock bar over a thermometer file being written', () => {
  const full = (when: string, temperature: string, humidity: string) => `${when},${temperature}\u2103,${humidity}%RH\n`;

  it.each([
    [
      'a last line cut short shows the last whole reading',
      Buffer.from(full('2026-12-15 10:00:00', '23,5', '40,1') + '2026-12-15 10:01:00,24,0'),
      '23.5 ºC',
    ],
    [
      'a header only and a cut line shows none',
      Buffer.from('No.,Time,Temperature,Humidity\n2026-12-15 10:01:00,24'),
      'Dados do termômetro não disponíveis',
    ],
    [
      'a line cut inside the degree sign shows none',
      Buffer.concat([Buffer.from(full('2026-12-15 10:00:00', '23,5', '40,1') + '2026-12-15 10:01:00,24,0'), Buffer.from([0xe2, 0x84])]),
      'Dados do termômetro não disponíveis',
    ],
  ])('%s', async (name, bytes, shown) => {
    const dir = path.join(stack.tempDir, `thermometer-${name.replace(/\W+/g, '-')}`);
    fs.mkdirSync(dir, { recursive: true });
    fs.writeFileSync(path.join(dir, '1.csv'), bytes);
    const page = await open('/stock/kits', { thermometer_dir_path: dir });
    const bar = page.getByTestId('clock-bar');
    await bar.waitFor();
    await expect.poll(() => bar.innerText(), { timeout: 30_000 }).toContain(shown);
    expect(await bar.innerText()).toMatch(/\d{2}:\d{2}:\d{2}/);
    await page.close();
  });
});

describe('many page calls at once', () => {
  it('answers 200 calls started together, each once and with its own answer', async () => {
    const page = await open('/stock/kits');
    await page.getByRole('heading', { name: 'Kit Laparoscopia' }).waitFor();
    const answers = await page.evaluate(async () => {
      // The same request the page's invoke() makes outside the kiosk window.
      const call = (command: string, args: Record<string, unknown>) =>
        fetch('/ipc', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ command, args }) }).then(
          (r) => r.json() as Promise<{ ok: boolean; value?: { data?: { id?: number } }; error?: unknown }>,
        );
      return Promise.all(
        Array.from({ length: 200 }, (_, i) =>
          // Every fifth call asks for a collection that does not exist and must fail on its own.
          i % 5 === 4
            ? call('get', { input: { entity: 'no-such-things' } })
            : call('get', { input: { entity: 'kits', id: String(1 + (i % 2)) } }),
        ),
      );
    });
    expect(answers).toHaveLength(200);
    answers.forEach((answer, i) => {
      if (i % 5 === 4) expect(answer.ok, `call ${i}`).toBe(false);
      else expect(answer.value?.data?.id, `call ${i}`).toBe(1 + (i % 2));
    });
    await page.close();
  });
});
