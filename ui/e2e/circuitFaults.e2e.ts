import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { startStack, type Stack } from './harness';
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

describe('stock entry refuses kits that are not ready for stock', () => {
  it.each([
    ['a kit in purge', 'FAULT-PURGE', 4, 'O kit Kit Expurgo está com o status Expurgo e não pode entrar no estoque.'],
    ['a kit in use', 'FAULT-INUSE', 5, 'O kit Kit Em Uso está com o status Em uso e não pode entrar no estoque.'],
    ['a code two kits share', 'FAULT-TWIN', 6, 'Mais de um kit tem este código. Nenhum kit foi movido.'],
  ])('%s', async (_case, code, kitId, message) => {
    const page = await openAs(stack, USERS.estoque, '/input');
    await page.getByText('Leia o QR Code de cada kit individualmente').waitFor();
    const before = await kitState(stack, kitId);
    await stack.clearBackendRequests();
    await scan(page, code);
    await expectToast(page, message);
    if (code === 'FAULT-PURGE') await stack.screenshot(page, 'stock-entry-refused');
    expect(await page.getByTestId('kit-card').count()).toBe(0);
    expect(await kitWrites()).toEqual([]);
    expect(await kitState(stack, kitId)).toEqual(before);
    await page.close();
  });
});

describe('a failing save', () => {
  it('is shown with the kit name, the kit is not listed nor logged, and a new scan can enter it', async () => {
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
    await page.waitForTimeout(1100);
    await scan(page, 'FAULT-SAVE');
    await page.getByTestId('kit-card').filter({ hasText: 'Kit Falha' }).waitFor();
    await expect.poll(() => page.getByRole('button', { name: 'Confirmar Entrada' }).isEnabled()).toBe(true);
    await page.getByRole('button', { name: 'Confirmar Entrada' }).click();
    await page.waitForURL(/\/stock\/kits$/);
    await expect.poll(async () => (await kitLogs(stack, 8)).map(describeEntry)).toEqual([
      'location 3 -> 1,2,3,4,5,6',
      'status 1',
      'stock-entry',
    ]);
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
    expect(await page.evaluate(() => [localStorage.getItem('surgery-id'), localStorage.getItem('checked-kits')])).toEqual(['3', '[]']);
    await page.close();
  });
});
