import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { format } from 'date-fns';
import { ptBR } from 'date-fns/locale';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { openSignedIn, startStack, STRAPI_URL, TEST_USERS, type Stack } from './harness';
import { scanCode as scan } from './fixtures/codeReader';

let stack: Stack;
// The page can take a few seconds to start when several browser test files run side by side.
const WAIT = { timeout: 30_000 };
let jwt: string;
let seedDir: string;

const KIT_1 = '76656c6d00000001';
const DAY = 86_400_000;
const OLD_ENTRY_DAYS = [-800, -400];
// A one-pixel PNG, sent as a data URL like the photo screens do.
const PIXEL = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
const CRAFTED_NAME = '<img src="x" onerror="window.__injected = 1">';

// The test hospital, plus kit 1 entries from earlier years and a surgery room in the second centre.
function seedFile(dir: string): string {
  const seed = JSON.parse(fs.readFileSync(path.resolve(import.meta.dirname, '../../backend/seed/test.json'), 'utf8'));
  seed.records.locations.push({ id: 6, name: 'Sala Cirúrgica Sul', department: 2, module_role: 5 });
  OLD_ENTRY_DAYS.forEach((days, index) =>
    seed.records['kit-logs'].push({
      id: 2 + index,
      kit: 1,
      kitLogType: 6,
      user: 1,
      oldData: null,
      newData: { location: { id: 3, name: 'Stock' } },
      notifyLocations: [],
      createdAt: { $date: { days, time: '12:00' } },
    }),
  );
  const file = path.join(dir, 'history-seed.json');
  fs.writeFileSync(file, JSON.stringify(seed));
  return file;
}

async function save(input: Record<string, unknown>) {
  const answer = await stack.invoke('save', { input, token: jwt });
  if (!answer.ok) throw new Error(`save failed: ${JSON.stringify(answer.error)}`);
}

const surgeryData = {
  mainDoctor: 'Dra. Helena Prado',
  medicalTeam: ['Dr. Caio Nunes'],
  department: { id: 1, name: 'Centro Cirúrgico Norte' },
  location: { id: 5, name: 'Sala Cirúrgica 1' },
};

beforeAll(async () => {
  seedDir = fs.mkdtempSync(path.join(os.tmpdir(), 'history-seed-'));
  stack = await startStack({ seed: seedFile(seedDir) });
  jwt = ((await stack.login(TEST_USERS.estoque)) as { jwt: string }).jwt;

  // Kit 1 today, each entry written by the kit-log writer: a status change, a move, a new photo,
  // and an event whose data was crafted to look like markup and a picture.
  await save({ entity: 'kits', id: '1', body: { status: 4 }, params: 'populate=status', log: { code: 'status' } });
  await save({ entity: 'kits', id: '1', body: { location: 2 }, params: 'populate=location', log: { code: 'location', notify: [2] } });
  await save({ entity: 'kits', id: '1', body: { photo: PIXEL }, log: { code: 'modified' } });
  await save({ entity: 'kits', id: '1', log: { code: 'checking', data: { name: CRAFTED_NAME, photo: '/uploads/fake.png' } } });

  // Kit 2 today: more than a page of checks, then a visit to room 5 and two reservations.
  for (let batch = 0; batch < 101; batch += 10) {
    await Promise.all(
      Array.from({ length: Math.min(10, 101 - batch) }, (_, i) =>
        save({ entity: 'kits', id: '2', log: { code: 'checking', data: { amount: batch + i + 1 } } }),
      ),
    );
  }
  await save({ entity: 'kits', id: '2', body: { location: 5 }, params: 'populate=location', log: { code: 'location' } });
  await save({ entity: 'kits', id: '2', body: { location: 3 }, params: 'populate=location', log: { code: 'location' } });
  await save({ entity: 'kits', id: '2', log: { code: 'reservation', data: surgeryData } });
  await save({
    entity: 'kits',
    id: '2',
    log: { code: 'reservation', data: { ...surgeryData, mainDoctor: 'Dr. Rui Costa', medicalTeam: ['Enf. HELENA Dias'] } },
  });
}, 660_000);
afterAll(async () => {
  await stack?.stop();
  if (seedDir) fs.rmSync(seedDir, { recursive: true, force: true });
});

const count = (page: Page) => page.getByTestId('history-count').innerText();
const elements = (page: Page) => page.getByTestId('timeline-element');
const footer = (page: Page) => page.getByText(/^Mostrando /).innerText();
const leftColumn = async (page: Page) =>
  (await page.locator('.p-timeline-event-opposite').allInnerTexts()).map((text) => text.replace(/\s+/g, ' ').trim());
const param = (page: Page, name: string) => new URL(page.url()).searchParams.get(name);

async function openHistory(search: string): Promise<Page> {
  const page = await openSignedIn(stack, TEST_USERS.estoque, `/kit-history/step-2${search}`);
  await page.getByTestId('history-count').waitFor();
  await page.getByRole('status', { name: 'Carregando' }).waitFor({ state: 'detached' });
  return page;
}

describe('kit history', () => {
  it("reads a scanned kit and shows today oldest first, with each entry's changes", async () => {
    const page = await openSignedIn(stack, TEST_USERS.estoque, '/kit-history');
    await page.getByRole('heading', { name: 'Leitura do QR Code' }).waitFor();
    expect(new URL(page.url()).pathname).toBe('/kit-history/step-1');
    await scan(page, 'NAO-EXISTE');
    await page.getByText('Kit não encontrado.').waitFor();
    await scan(page, KIT_1);
    await page.getByTestId('history-count').waitFor();
    expect(new URL(page.url()).pathname + new URL(page.url()).search).toBe('/kit-history/step-2?kit=1');

    await expect.poll(() => count(page), WAIT).toBe('Exibindo 4 registro(s)');
    expect(await page.getByText('Kit Laparoscopia', { exact: true }).count()).toBe(1);
    expect(await page.getByTestId('history-range').innerText()).toBe(format(new Date(), 'PP, EEEE', { locale: ptBR }));
    const headers = await elements(page).locator('button').allInnerTexts();
    expect(headers.map((h) => h.replace(/^\d\d:\d\d\s*/, ''))).toEqual(['Status', 'Localidade', 'Alteração', 'Conferência']);

    await elements(page).nth(0).locator('button').click();
    const status = elements(page).nth(0);
    expect(await status.getByRole('group', { name: 'De' }).innerText()).toContain('Status: Disponível');
    expect(await status.getByRole('group', { name: 'Para' }).innerText()).toContain('Status: Esterilização');
    expect(await status.getByText(/Ação realizada pelo usuário/).innerText()).toBe('Ação realizada pelo usuário Ana Estoque');

    await elements(page).nth(2).locator('button').click();
    const photos = elements(page).nth(2).locator('img');
    await expect.poll(() => photos.count(), WAIT).toBe(2);
    for (const src of await photos.evaluateAll((imgs) => imgs.map((img) => img.getAttribute('src')))) {
      expect(src).toMatch(new RegExp(`^${STRAPI_URL}/uploads/`));
    }

    await elements(page).nth(3).locator('button').click();
    const crafted = elements(page).nth(3).getByRole('group', { name: 'Detalhes' });
    expect(await crafted.innerText()).toContain(`Nome: ${CRAFTED_NAME}`);
    expect(await crafted.innerText()).toContain('Foto: /uploads/fake.png');
    expect(await crafted.locator('img').count()).toBe(0);
    expect(await page.evaluate(() => (window as { __injected?: number }).__injected)).toBeUndefined();
    await stack.screenshot(page, 'history-today');

    await page.getByRole('button', { name: 'Ordenar por' }).click();
    expect(await page.getByRole('menuitemradio', { name: 'Mais antigos' }).getAttribute('aria-checked')).toBe('true');
    await page.keyboard.press('Escape');

    await page.getByRole('button', { name: 'Indicadores' }).click();
    const shares = await page
      .getByTestId('indicators')
      .locator('[data-percent]')
      .evaluateAll((nodes) => nodes.map((node) => `${node.textContent}:${node.getAttribute('data-percent')}`));
    expect(shares).toEqual(['1Alteração:25', '1Conferência:25', '1Status:25', '1Localidade:25']);
    await stack.screenshot(page, 'history-indicators');
    await page.close();
  });

  it('groups this month by day and a span of years by year, month and day', async () => {
    const page = await openHistory('?kit=1');
    await page.getByRole('button', { name: 'Esse Mês' }).click();
    await expect.poll(() => param(page, 'dateRange'), WAIT).toBe('2');
    await page.getByRole('status', { name: 'Carregando' }).waitFor({ state: 'detached' });
    const today = format(new Date(), 'PP', { locale: ptBR });
    const todayGroup = elements(page).filter({ has: page.getByRole('button', { name: '4 registros' }) });
    await todayGroup.waitFor();
    expect(await leftColumn(page)).toContain(`${today} ${format(new Date(), 'EEEE', { locale: ptBR })}`);
    await todayGroup.getByRole('button', { name: '4 registros' }).click();
    // The first of the day's entries is open.
    expect(await todayGroup.getByRole('group', { name: 'Para' }).first().innerText()).toContain('Status: Esterilização');
    await stack.screenshot(page, 'history-month');

    const start = format(new Date(Date.now() + (OLD_ENTRY_DAYS[0] - 5) * DAY), 'yyyy-MM-dd');
    const end = format(new Date(), 'yyyy-MM-dd');
    await page.goto(`${stack.pageUrl}/kit-history/step-2?kit=1&initDate=${start}&endDate=${end}`);
    await page.getByTestId('history-count').waitFor();
    await expect.poll(() => count(page), WAIT).toBe('Exibindo 7 registro(s)');
    const years = new Map<string, number>();
    for (const days of [...OLD_ENTRY_DAYS, -1, 0, 0, 0, 0]) {
      const year = String(new Date(Date.now() + days * DAY).getFullYear());
      years.set(year, (years.get(year) ?? 0) + 1);
    }
    expect(await leftColumn(page)).toEqual([...years.keys()]);
    const lastYear = elements(page).last();
    await lastYear.locator('button').first().click();
    // Months are tabs with calendar icons; the first is open onto its days.
    expect(await lastYear.locator('.lucide-calendar-days').count()).toBeGreaterThan(0);
    expect(await lastYear.getByText(/\d+ registros?$/).allInnerTexts()).toContain(
      `${years.get(String(new Date().getFullYear()))} registros`,
    );
    await stack.screenshot(page, 'history-years');
    expect(await page.getByTestId('history-filter-panel').isVisible()).toBe(true);

    // A date picked in the panel becomes a custom range in the address.
    await page.getByPlaceholder('Data de Fim').click();
    await page.locator('.p-datepicker-calendar td:not(.p-datepicker-other-month) span', { hasText: /^1$/ }).first().click();
    await expect.poll(() => param(page, 'endDate'), WAIT).toMatch(/-01$/);
    expect(param(page, 'initDate')).toBe(start);
    await page.close();
  });

  it('applies doctor, centre and room filters to every entry of the range and counts what it shows', async () => {
    const page = await openHistory('?kit=2');
    await expect.poll(() => count(page), WAIT).toBe('Exibindo 100 registro(s)');
    expect(await footer(page)).toBe('Mostrando 1-100 de 105 resultados');

    await page.getByRole('button', { name: 'Filtros', exact: true }).click();
    await page.getByPlaceholder('Médico').pressSequentially('helena', { delay: 20 });
    await expect.poll(() => count(page), WAIT).toBe('Exibindo 2 registro(s)');
    expect(await footer(page)).toBe('Mostrando 1-2 de 2 resultados');
    await stack.screenshot(page, 'history-doctor');

    await page.getByRole('button', { name: 'Limpar Filtros' }).click();
    await expect.poll(() => page.url(), WAIT).toBe(`${stack.pageUrl}/kit-history/step-2?page=1&kit=2&dateRange=0`);
    await page.getByRole('button', { name: 'Filtros', exact: true }).click();
    await page.getByRole('combobox', { name: 'department' }).click();
    await page.getByRole('option', { name: 'Centro Cirúrgico Norte' }).click();
    await page.getByRole('combobox', { name: 'location' }).click();
    await page.getByRole('option', { name: 'Sala Cirúrgica 1' }).click();
    // Both filters hold on the two reservations.
    await expect.poll(() => count(page), WAIT).toBe('Exibindo 2 registro(s)');

    await page.getByRole('combobox', { name: 'department' }).click();
    await page.getByRole('option', { name: 'Centro Cirúrgico Sul' }).click();
    await expect.poll(() => param(page, 'department'), WAIT).toBe('2');
    expect(param(page, 'location')).toBeNull();
    await page.getByRole('combobox', { name: 'location' }).click();
    expect(await page.getByRole('option').allInnerTexts()).toEqual(['Sala Cirúrgica Sul']);
    await page.keyboard.press('Escape');
    await expect.poll(() => count(page), WAIT).toBe('Exibindo 0 registro(s)');
    await page.getByText('Nenhum histórico encontrado com esses parâmetros').waitFor();

    // A room alone keeps the kit entering it and leaving it as well.
    await page.goto(`${stack.pageUrl}/kit-history/step-2?kit=2&location=5`);
    await expect.poll(() => count(page), WAIT).toBe('Exibindo 4 registro(s)');

    await page.getByRole('button', { name: 'Limpar Filtros' }).click();
    await page.getByRole('button', { name: 'Filtros', exact: true }).click();
    await page.getByRole('combobox', { name: 'kitLogType' }).click();
    await page.getByRole('option', { name: 'Reserva' }).click();
    await expect.poll(() => count(page), WAIT).toBe('Exibindo 2 registro(s)');
    await page.close();
  });

  it('shows the newest first when asked, and a later page of the range', async () => {
    const page = await openHistory('?kit=2&sort=createdAt:desc');
    await expect.poll(() => count(page), WAIT).toBe('Exibindo 100 registro(s)');
    expect(await elements(page).first().locator('button').innerText()).toMatch(/Reserva$/);
    await page.getByRole('link', { name: 'Go to next page' }).click();
    await expect.poll(() => count(page), WAIT).toBe('Exibindo 5 registro(s)');
    expect(await footer(page)).toBe('Mostrando 101-105 de 105 resultados');
    await page.getByRole('button', { name: 'Ordenar por' }).click();
    expect(await page.getByRole('menuitemradio', { name: 'Mais recentes' }).getAttribute('aria-checked')).toBe('true');
    await page.close();
  });

  it('sends an address whose kit is not whole digits back to the scan step', async () => {
    const page = await openSignedIn(stack, TEST_USERS.estoque, '/kit-history/step-2?kit=1%20OR%201%3D1');
    await page.getByRole('heading', { name: 'Leitura do QR Code' }).waitFor();
    expect(new URL(page.url()).pathname).toBe('/kit-history/step-1');
    const reached = (await stack.backendRequests()).filter((r) => decodeURIComponent(`${r.path}?${r.query}`).includes('OR 1=1'));
    expect(reached).toEqual([]);
    await page.close();
  });

  it('says when the history cannot be read, and reads again on request', async () => {
    // The notification poller reads kit-log entries too: the reads fail until the service is told otherwise.
    await fetch(`${stack.serviceUrl}/__test/fail`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ method: 'GET', path: '/api/kit-logs', status: 500, count: 1000 }),
    });
    const page = await openSignedIn(stack, TEST_USERS.estoque, '/kit-history/step-2?kit=1');
    await page.getByText('Não foi possível carregar o histórico do kit.').waitFor();
    expect(await page.getByRole('status', { name: 'Carregando' }).count()).toBe(0);
    await stack.screenshot(page, 'history-failed');
    await fetch(`${stack.serviceUrl}/__test/fail`, { method: 'DELETE' });
    await page.getByRole('button', { name: 'Tentar novamente' }).click();
    await expect.poll(() => count(page), WAIT).toBe('Exibindo 4 registro(s)');
    await page.close();
  });
});
