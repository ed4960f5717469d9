import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { startStack, type Stack } from './harness';
import { CODE_HOLD_MS } from '@/wizard/QrReader';
import {
  CIRCUIT_SEED,
  clearFailures,
  describeEntry,
  expectToast,
  failNext,
  kitLogs,
  kitState,
  openAs,
  scan,
  toastTexts,
  USERS,
} from './circuitSupport';

let stack: Stack;

beforeAll(async () => {
  stack = await startStack({ seed: CIRCUIT_SEED });
});
afterAll(async () => {
  await stack?.stop();
});
afterEach(async () => {
  await clearFailures(stack);
});

const kitWrites = async () => (await stack.backendRequests()).filter((r) => r.method !== 'GET' && r.path.startsWith('/api/kits'));

// A kit of the seed put in each place and status in turn (9 Kit Retorno, FAULT-RETURN).
const TABLE_KIT = { id: 9, code: 'FAULT-RETURN' };
const NOT_STERILE = (label: string) => `O kit Kit Retorno está com o status ${label} e não pode entrar no estoque.`;

const placesTold = (entry: { notifyLocations?: unknown }) =>
  Array.isArray(entry.notifyLocations) ? entry.notifyLocations.map((place: { id: number }) => place.id) : [];

async function putKit(kitId: number, place: number, status: number) {
  const { jwt } = (await stack.login(USERS.estoque)) as { jwt: string };
  const answer = await stack.invoke('save', {
    input: { entity: 'kits', id: String(kitId), body: { location: place, status } },
    token: jwt,
  });
  if (!answer.ok) throw new Error(`kit not placed: ${JSON.stringify(answer.error)}`);
}

describe('stock entry takes every sterile kit and refuses the others', () => {
  it.each([
    // status, place, refusal (none: the kit enters)
    ['Disponível in stock', 1, 3, 'Kit não encontrado ou já se encontra em estoque'],
    ['Disponível elsewhere', 1, 2, undefined],
    ['Em uso', 2, 5, NOT_STERILE('Em uso')],
    ['Em transporte', 3, 4, undefined],
    ['Esterilização', 4, 2, undefined],
    ['Expurgo', 5, 1, NOT_STERILE('Expurgo')],
    ['Retorno ao estoque', 6, 3, undefined],
    ['Reservado', 7, 4, undefined],
    ['Inicial', 8, 1, NOT_STERILE('Inicial')],
    ['Inspeção', 9, 2, NOT_STERILE('Inspeção')],
  ] as const)('a kit %s (status %i at place %i)', async (_case, status, place, refusal) => {
    await stack.reset();
    await putKit(TABLE_KIT.id, place, status);
    const page = await openAs(stack, USERS.estoque, '/input');
    await page.getByText('Leia o QR Code de cada kit individualmente').waitFor();
    await stack.clearBackendRequests();
    await scan(page, TABLE_KIT.code);
    if (refusal) {
      await expectToast(page, refusal);
      if (status === 5) await stack.screenshot(page, 'stock-entry-refused');
      expect(await page.getByTestId('kit-card').count()).toBe(0);
      expect(await kitWrites()).toEqual([]);
      expect(await kitState(stack, TABLE_KIT.id)).toEqual([place, status]);
      expect(await kitLogs(stack, TABLE_KIT.id)).toEqual([]);
    } else {
      await page.getByTestId('kit-card').filter({ hasText: 'Kit Retorno' }).waitFor();
      await expectToast(page, 'Kit Kit Retorno atribuído à Disponível');
      expect(await kitState(stack, TABLE_KIT.id)).toEqual([3, 1]);
      // Both fields are written, also one that already held its value; every place is told.
      const entries = (await kitLogs(stack, TABLE_KIT.id)).map((entry) => [entry.kitLogType?.code, placesTold(entry)]);
      expect(entries).toEqual([
        ['location', [1, 2, 3, 4, 5, 6]],
        ['status', []],
      ]);
    }
    await page.close();
  });

  it('refuses a code two kits share', async () => {
    const page = await openAs(stack, USERS.estoque, '/input');
    await page.getByText('Leia o QR Code de cada kit individualmente').waitFor();
    const before = await kitState(stack, 6);
    await stack.clearBackendRequests();
    await scan(page, 'FAULT-TWIN');
    await expectToast(page, 'Mais de um kit tem este código. Nenhum kit foi movido.');
    expect(await page.getByTestId('kit-card').count()).toBe(0);
    expect(await kitWrites()).toEqual([]);
    expect(await kitState(stack, 6)).toEqual(before);
    await page.close();
  });
});

describe('a stock-entry entry that cannot be written', () => {
  it('is named, its kit stays listed, and "Confirmar Entrada" records only it the second time', async () => {
    await stack.reset();
    const page = await openAs(stack, USERS.estoque, '/input');
    await page.getByText('Leia o QR Code de cada kit individualmente').waitFor();
    await scan(page, 'CIRC-ALFA');
    await scan(page, 'FAULT-SAVE');
    const confirm = page.getByRole('button', { name: 'Confirmar Entrada' });
    await expect.poll(() => confirm.isEnabled(), { timeout: 30_000 }).toBe(true);
    // Both scans' saves and their entries are in before a kit-log write is made to fail.
    for (const kit of [1, 8]) {
      await expect
        .poll(async () => (await kitLogs(stack, kit)).map(describeEntry), { timeout: 30_000 })
        .toEqual(['location 3 -> 1,2,3,4,5,6', 'status 1']);
    }
    // The first of the two entries to reach the service fails.
    await failNext(stack, { method: 'POST', path: '/api/kit-logs', status: 500 });
    await confirm.click();
    await expectToast(page, /A entrada no estoque não foi registrada para: Kit (Alfa|Falha)\. Tente novamente\./);
    const message = (await toastTexts(page)).find((text) => text.startsWith('A entrada no estoque'))!;
    const [lost, recorded] = message.includes('Kit Alfa') ? [1, 8] : [8, 1];
    await expect
      .poll(() => page.getByTestId('kit-card').allInnerTexts())
      .toEqual([expect.stringContaining(lost === 1 ? 'Kit Alfa' : 'Kit Falha')]);
    expect(new URL(page.url()).pathname).toBe('/input');
    expect((await toastTexts(page)).filter((text) => text === 'Kits adicionados ao estoque')).toEqual([]);
    await stack.screenshot(page, 'stock-entry-entry-failed');

    await confirm.click();
    await page.waitForURL(/\/stock\/kits$/);
    await expectToast(page, 'Kits adicionados ao estoque');
    for (const kit of [lost, recorded]) {
      await expect
        .poll(async () => (await kitLogs(stack, kit)).map(describeEntry))
        .toEqual(['location 3 -> 1,2,3,4,5,6', 'status 1', 'stock-entry']);
    }
    await page.close();
  });
});

describe('stock exit left after "Continuar"', () => {
  it('leads back from "Cirurgias Liberadas" to the summary, and "Finalizar" moves and logs each kit once', async () => {
    await stack.reset();
    const page = await openAs(stack, USERS.estoque, '/output');
    await page.getByTestId('surgeries-available').getByTestId('surgery-card').filter({ hasText: 'Colecistectomia' }).click();
    await page.getByText('Kits disponíveis: 3').waitFor();
    for (const code of ['CIRC-ALFA', 'CIRC-BETA', 'CIRC-GAMA']) await scan(page, code);
    await page.getByRole('button', { name: 'Continuar' }).click();
    await page.waitForURL(/\/output\/1\/step-2$/);

    // The operator leaves before "Finalizar": the surgery is released, its kits still in place.
    await page.goto(`${stack.pageUrl}/output`);
    const entry = page.getByTestId('surgeries-released').locator('[data-release]').filter({ hasText: 'Colecistectomia' });
    const released = entry.getByTestId('surgery-card');
    await expect.poll(() => entry.getAttribute('data-release'), { timeout: 30_000 }).toBe('pending');
    expect(await released.getAttribute('href')).toBe('/output/1/step-2');
    await entry.scrollIntoViewIfNeeded();
    await stack.screenshot(page, 'stock-exit-released-pending');
    expect(await kitState(stack, 2)).toEqual([3, 1]);
    await released.click();
    await page.waitForURL(/\/output\/1\/step-2$/);
    await page.getByRole('button', { name: 'Finalizar' }).click();
    await page.waitForURL(/\/output$/);

    // All gone: the card leads nowhere, and the summary cannot send them again.
    await expect.poll(() => entry.getAttribute('data-release'), { timeout: 30_000 }).toBe('done');
    expect(await released.getAttribute('href')).toBeNull();
    await page.goto(`${stack.pageUrl}/output/1/step-2`);
    await page.getByText('Os kits desta cirurgia já foram enviados à área limpa.').waitFor();
    expect(await page.getByRole('button', { name: 'Finalizar' }).isDisabled()).toBe(true);
    for (const kit of [1, 2, 3]) {
      expect(await kitState(stack, kit)).toEqual([4, 7]);
      await expect.poll(async () => (await kitLogs(stack, kit)).map(describeEntry)).toEqual(['location 4 -> 4', 'status 7', 'stock-out']);
    }
    await page.close();
  });
});

describe('a failing save', () => {
  it('is shown with the kit name, the kit is not listed nor logged, and a new scan can enter it', async () => {
    await stack.reset();
    const page = await openAs(stack, USERS.estoque, '/input');
    await page.getByText('Leia o QR Code de cada kit individualmente').waitFor();
    await failNext(stack, { method: 'PUT', path: '/api/kits/8', status: 500, count: 2 });
    await scan(page, 'FAULT-SAVE');
    await expectToast(page, 'Não foi possível atualizar o kit Kit Falha.');
    await expect.poll(async () => page.getByTestId('kit-card').count()).toBe(0);
    await stack.screenshot(page, 'stock-entry-save-failed');
    expect((await toastTexts(page)).filter((text) => /atribuído/.test(text))).toEqual([]);
    expect(await page.getByRole('button', { name: 'Confirmar Entrada' }).count()).toBe(0);
    expect((await kitLogs(stack, 8)).map(describeEntry)).toEqual([]);

    await clearFailures(stack);
    // The reader holds a code for a second after its scan: a page timer of that length set now
    // fires after the hold has ended, however late the page's timers run.
    await page.evaluate((ms) => new Promise((resolve) => setTimeout(resolve, ms)), CODE_HOLD_MS);
    await scan(page, 'FAULT-SAVE');
    await page.getByTestId('kit-card').filter({ hasText: 'Kit Falha' }).waitFor();
    await expect.poll(() => page.getByRole('button', { name: 'Confirmar Entrada' }).isEnabled()).toBe(true);
    await page.getByRole('button', { name: 'Confirmar Entrada' }).click();
    await page.waitForURL(/\/stock\/kits$/);
    await expect
      .poll(async () => (await kitLogs(stack, 8)).map(describeEntry))
      .toEqual(['location 3 -> 1,2,3,4,5,6', 'status 1', 'stock-entry']);
    await page.close();
  });
});

describe('surgery room', () => {
  it('lists a started surgery again after a reload and a new sign-in, and reopens it in its wizard', async () => {
    const page = await openAs(stack, USERS.sala, '/surgery-room');
    const upcoming = page.getByTestId('surgeries-upcoming').getByTestId('surgery-card').filter({ hasText: 'Artroscopia' });
    await upcoming.click();
    await page.getByRole('button', { name: 'Continuar' }).click();
    await page.waitForURL(/\/surgery-room\/2\/step-1$/);

    await page.goto(`${stack.pageUrl}/surgery-room`);
    await page.reload();
    const inProgress = page.getByTestId('surgeries-in-progress');
    await inProgress.getByText('Artroscopia').waitFor();
    expect(await page.getByTestId('surgeries-upcoming').filter({ hasText: 'Artroscopia' }).count()).toBe(0);
    await stack.screenshot(page, 'room-in-progress');
    await page.close();

    // An idle logout ends the session; the next sign-in finds the surgery where it was left.
    const again = await openAs(stack, USERS.sala, '/surgery-room');
    await again.getByTestId('surgeries-in-progress').getByTestId('surgery-card').filter({ hasText: 'Artroscopia' }).click();
    await again.waitForURL(/\/surgery-room\/2\/step-1$/);
    await again.getByText('Faça a leitura do QR Code de todos os Kits para continuar.').waitFor();
    expect(await again.getByText('Iniciar Cirurgia').count()).toBe(0);
    await again.close();
  });

  it('ignores chosen and weighed kits left by another surgery, and weighs only the kit its address names', async () => {
    const stale = {
      'surgery-id': 2,
      'selected-kits': [{ id: 11, name: 'Kit Sala Épsilon', barcode: 'ROOM-EPSILON' }],
      'checked-kits': [11],
      'inspection-kit': { id: 10, name: 'Kit Sala Delta' },
    };
    const page = await openAs(stack, USERS.sala, '/surgery-room/3/step-4', { stored: stale });
    await page.getByText('Nenhum kit foi selecionado para esta cirurgia.', { exact: false }).waitFor();
    expect(await page.getByText('Todos os kits foram utilizados na cirurgia.').count()).toBe(0);
    expect(await page.getByRole('button', { name: 'Finalizar' }).count()).toBe(0);
    await stack.screenshot(page, 'room-stale-state');

    await page.goto(`${stack.pageUrl}/surgery-room/inspect/11`);
    await page.getByText('Este não é o kit em inspeção nesta sala.', { exact: false }).waitFor();

    await page.goto(`${stack.pageUrl}/surgery-room/3/step-2`);
    await page.getByText('Kits disponíveis: 1').waitFor();
    await scan(page, 'ROOM-EPSILON');
    await page.getByRole('button', { name: 'Continuar' }).click();
    await page.waitForURL(/\/surgery-room\/3\/step-3$/);
    await page.getByTestId('kits-not-inspected').getByText('Kit Sala Épsilon', { exact: true }).waitFor();
    expect(await page.getByTestId('kits-inspected').count()).toBe(0);
    // Surgery 3 starts with nothing weighed; what surgery 2 left stays its own.
    const stored = await page.evaluate(() => [localStorage.getItem('surgery-id'), localStorage.getItem('checked-kits')]);
    expect([stored[0], JSON.parse(stored[1] ?? 'null')]).toEqual(['3', { '2': [11], '3': [] }]);
    await page.close();
  });
});
