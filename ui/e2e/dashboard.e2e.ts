import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { settingsFor, startStack, TEST_USERS, type Stack } from './harness';

let stack: Stack;
let jwt: string;

// The page's clock stands still at local noon of a day far from the seeded records.
const NOW = new Date(2030, 5, 14, 12, 0, 0);
const MIN = 60_000;
const at = (minutes: number) => new Date(NOW.getTime() + minutes * MIN).toISOString();

type Relation = { id: number } | null;
type Kit = { id: number; status: Relation; location: Relation; surgeries: { startDate: string; endDate: string }[] };
type Surgery = {
  id: number;
  startDate: string;
  endDate: string;
  startedAt: string | null;
  endedAt: string | null;
  isCancelled: boolean | null;
  location: Relation;
};

async function save(input: Record<string, unknown>) {
  const answer = await stack.invoke('save', { input, token: jwt });
  if (!answer.ok) throw new Error(`save failed: ${JSON.stringify(answer.error)}`);
  return (answer.value as { data: { id: number } }).data;
}

async function readAll<T>(entity: string, populate: string): Promise<T[]> {
  const answer = await stack.invoke('get', { input: { entity, params: `populate=${populate}&pagination[pageSize]=100` } });
  if (!answer.ok) throw new Error(`read of ${entity} failed: ${JSON.stringify(answer.error)}`);
  return (answer.value as { data: T[] }).data;
}

function surgery(name: string, room: number, times: { start: number; end: number; startedAt?: number; endedAt?: number }, extra = {}) {
  return save({
    entity: 'surgeries',
    body: {
      name,
      description: name,
      surgeryType: 1,
      medicalSpecialty: 1,
      department: 1,
      location: room,
      mainDoctor: 'Dr. Caio Reis',
      medicalTeam: ['Dra. Lia Souza'],
      startDate: at(times.start),
      endDate: at(times.end),
      ...(times.startedAt !== undefined && { startedAt: at(times.startedAt) }),
      ...(times.endedAt !== undefined && { endedAt: at(times.endedAt) }),
      ...extra,
    },
  });
}

beforeAll(async () => {
  stack = await startStack();
  jwt = ((await stack.login(TEST_USERS.estoque)) as { jwt: string }).jwt;

  const room2 = await save({ entity: 'locations', body: { name: 'Sala Cirúrgica 2', department: 1, module_role: 5 } });
  await save({ entity: 'kits', body: { name: 'Kit Sem Status', barcode: '76656c6d00000091' } });
  await save({ entity: 'kits', body: { name: 'Kit Autoclave', barcode: '76656c6d00000092', status: 4, location: 2 } });
  // Started two hours ago for one hour planned: far over its time.
  await surgery('Em andamento atrasada', 5, { start: -120, end: -60, startedAt: -115 }, { kits: [2] });
  // Started on time, within its planned hour.
  await surgery('Em andamento no horário', 5, { start: -30, end: 30, startedAt: -30 });
  await surgery('Em andamento na sala 2', room2.id, { start: -60, end: 60, startedAt: -50 });
  // Planned start has passed, but nobody started it in the room.
  await surgery('Não iniciada', 5, { start: -60, end: 60 });
  await surgery('Cancelada em andamento', 5, { start: -90, end: 30, startedAt: -90 }, { isCancelled: true });
  // Planned 07:00-08:00, really 07:30-09:00: 90 minutes from the real start.
  await surgery('Encerrada', 5, { start: -300, end: -240, startedAt: -270, endedAt: -180 });
});
afterAll(async () => {
  await stack?.stop();
});

async function openDashboard(): Promise<Page> {
  const page = await stack.newPage();
  await page.clock.setFixedTime(NOW);
  const authUser = await stack.login(TEST_USERS.estoque);
  await stack.seedStorage(page, { config: settingsFor(TEST_USERS.estoque.location), authUser });
  await page.goto(stack.pageUrl + '/');
  return page;
}

async function card(page: Page, title: string) {
  const region = page.getByRole('region', { name: title, exact: true });
  const max = region.getByTestId('stat-max');
  return {
    value: await region.getByTestId('stat-value').innerText(),
    max: (await max.count()) > 0 ? await max.innerText() : '',
  };
}

const within = (day: { start: number; end: number }, date: string | null) =>
  date !== null && Date.parse(date) >= day.start && Date.parse(date) <= day.end;

describe('dashboard', () => {
  it('shows the counts the content service holds for the seeded and added records', async () => {
    const page = await openDashboard();
    await page.getByRole('region', { name: 'Estoque / Arsenal' }).waitFor();

    // Worked out here from whole records, not through the page's filters.
    const kits = await readAll<Kit>('kits', 'status,location,surgeries');
    const surgeries = await readAll<Surgery>('surgeries', 'location');
    const rooms = await readAll<{ module_role: { is_surgery_room: boolean } | null }>('locations', 'module_role');
    const today = { start: new Date(2030, 5, 14).getTime(), end: new Date(2030, 5, 14, 23, 59, 59).getTime() };
    const touchesToday = (s: { startDate: string; endDate: string }) => within(today, s.startDate) || within(today, s.endDate);
    const inProgress = surgeries.filter((s) => s.startedAt && !s.endedAt && !s.isCancelled);
    const expected = {
      total: String(kits.length),
      available: String(kits.filter((k) => !k.status || k.status.id === 1).length),
      used: String(kits.filter((k) => k.surgeries.some(touchesToday)).length),
      sterilization: String(kits.filter((k) => k.status?.id === 4).length),
      waiting: String(kits.filter((k) => k.status?.id === 8 && [1, 2].includes(k.location?.id ?? 0)).length),
      today: String(surgeries.filter(touchesToday).length),
      finished: String(
        surgeries.filter((s) => Date.parse(s.startDate) >= today.start && within({ start: 0, end: NOW.getTime() }, s.endedAt)).length,
      ),
      rooms: String(rooms.filter((r) => r.module_role?.is_surgery_room).length),
      busyRooms: String(new Set(inProgress.map((s) => s.location?.id)).size),
    };

    expect(await card(page, 'Estoque / Arsenal')).toEqual({ value: expected.total, max: '' });
    expect(await card(page, 'Disponíveis no Estoque')).toEqual({ value: expected.available, max: `/ ${expected.total}` });
    expect((await card(page, 'Kits Utilizados')).value).toBe(expected.used);
    expect((await card(page, 'Em Processo')).value).toBe(expected.sterilization);
    expect((await card(page, 'Aguardando Esterilização')).value).toBe(expected.waiting);
    expect(await card(page, 'Cirurgias Realizadas')).toEqual({ value: expected.finished, max: `/ ${expected.today}` });
    expect(await card(page, 'Salas Cirúrgicas em Uso')).toEqual({ value: expected.busyRooms, max: `/ ${expected.rooms}` });

    // The figures these records are built to give.
    expect(expected).toEqual({
      total: '4',
      available: '2',
      used: '1',
      sterilization: '1',
      waiting: '1',
      today: '6',
      finished: '1',
      rooms: '2',
      busyRooms: '2',
    });
    expect((await card(page, 'Tempo Médio de Cirurgia')).value).toBe('1h 30min');

    const table = page.getByRole('region', { name: 'Cirurgias em Andamento' }).getByRole('table');
    const rows = table.locator('tbody tr');
    expect(await rows.count()).toBe(inProgress.length);
    expect(await rows.allInnerTexts()).toEqual([
      expect.stringMatching(/Sala Cirúrgica 1\s+1\s+1h$/),
      expect.stringMatching(/Sala Cirúrgica 1\s+0\s+1h$/),
      expect.stringMatching(/Sala Cirúrgica 2\s+0\s+2h$/),
    ]);
    expect(await table.locator('tbody td[data-flag]').evaluateAll((cells) => cells.map((c) => (c as HTMLElement).dataset.flag))).toEqual([
      '3',
      '1',
      '1',
    ]);

    await stack.screenshot(page, 'dashboard');
    await page.getByRole('region', { name: 'Resumo de Kits' }).scrollIntoViewIfNeeded();
    await stack.screenshot(page, 'dashboard-kit-summary');
    await page.getByRole('region', { name: 'Relatório do Centro Cirúrgico' }).scrollIntoViewIfNeeded();
    await stack.screenshot(page, 'dashboard-reports');
    await page.close();
  });

  it('hides a kit summary series and a pie slice from their legends', async () => {
    const page = await openDashboard();
    const summary = page.getByRole('region', { name: 'Resumo de Kits' });
    const bars = summary.locator('.recharts-bar-rectangle path');
    await expect.poll(() => bars.count(), { timeout: 30_000 }).toBe(18);
    const success = summary.getByRole('button', { name: /Sucesso/ });
    await success.click();
    await expect.poll(() => bars.count(), { timeout: 30_000 }).toBe(12);
    expect(new Set(await bars.evaluateAll((paths) => paths.map((p) => p.getAttribute('fill'))))).toEqual(new Set(['#eab308', '#ef4444']));
    expect(await success.getAttribute('aria-pressed')).toBe('false');
    expect(await success.evaluate((button) => getComputedStyle(button).opacity)).toBe('0.25');
    expect(await success.innerText()).toContain('7084');
    await success.click();
    await expect.poll(() => bars.count(), { timeout: 30_000 }).toBe(18);

    // Two surgeries within their time and one far over it: two slices, then one.
    const report = page.getByRole('region', { name: 'Relatório do Centro Cirúrgico' });
    const slices = report.locator('.recharts-pie').first().locator('path.recharts-sector');
    await expect.poll(() => slices.count(), { timeout: 30_000 }).toBe(2);
    await report.getByRole('button', { name: 'Dentro do horário' }).click();
    const fills = () => slices.evaluateAll((paths) => paths.map((path) => path.getAttribute('fill')));
    await expect.poll(fills, { timeout: 30_000 }).toEqual(['#ef4444']);
    await page.close();
  });

  it('shows what it could read when a read fails, and reads again on request', async () => {
    await fetch(`${stack.serviceUrl}/__test/fail`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ method: 'GET', path: '/api/locations', status: 500, count: 1 }),
    });
    const page = await openDashboard();
    const alert = page.getByRole('alert').filter({ hasText: 'Não foi possível ler alguns dados do painel' });
    await alert.waitFor();
    expect(await alert.innerText()).toContain('Salas cirúrgicas cadastradas');
    expect(await page.getByRole('status', { name: 'Carregando' }).count()).toBe(0);
    // The reads after the failed one were still made.
    expect(await card(page, 'Salas Cirúrgicas em Uso')).toEqual({ value: '2', max: '' });
    expect((await card(page, 'Tempo Médio de Cirurgia')).value).toBe('1h 30min');
    await stack.screenshot(page, 'dashboard-read-failed');

    await page.getByRole('button', { name: 'Tentar novamente' }).click();
    await alert.waitFor({ state: 'detached' });
    expect(await card(page, 'Salas Cirúrgicas em Uso')).toEqual({ value: '2', max: '/ 2' });
    await page.close();
  });
});
