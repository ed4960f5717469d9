import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startStack, type Stack } from './harness';
import { CIRCUIT_SEED, describeEntry, expectToast, kitLogs, kitState, openAs, scan, USERS } from './circuitSupport';

let stack: Stack;

beforeAll(async () => {
  stack = await startStack({ seed: CIRCUIT_SEED, scale: { weight: 0 } });
});
afterAll(async () => {
  await stack?.stop();
});

const ALL_PLACES = '1,2,3,4,5,6';
const CIRCUIT = { alfa: 1, beta: 2, gama: 3 };
const SURGERY = 1;

async function scanAll(page: Page, codes: string[]) {
  for (const code of codes) await scan(page, code);
}

async function weighInRoom(page: Page, code: string, weight: number) {
  await scan(page, code);
  await page.waitForURL(/\/surgery-room\/inspect\/\d+$/, { timeout: 30_000 });
  stack.setScaleWeight(weight);
  await page.getByRole('button', { name: 'Avançar' }).click({ timeout: 20_000 });
  await page.getByText('Kit validado com sucesso, pode continuar com o procedimento.').waitFor({ timeout: 20_000 });
  await page.getByRole('button', { name: 'Finalizar' }).click();
  await page.waitForURL(new RegExp(`/surgery-room/${SURGERY}/step-3$`));
}

describe('kit circuit', () => {
  it('takes kits from stock entry through the surgery room and back, as the transition table says', async () => {
    // Stock entry of the sterilized kit.
    const stock = await openAs(stack, USERS.estoque, '/input');
    await stock.getByText('Leia o QR Code de cada kit individualmente').waitFor();
    await scan(stock, 'CIRC-ALFA');
    await stock.getByTestId('kit-card').filter({ hasText: 'Kit Alfa' }).waitFor();
    await expectToast(stock, /Kit Kit Alfa atribuído à Disponível/);
    await stack.screenshot(stock, 'stock-entry');
    await stock.getByRole('button', { name: 'Confirmar Entrada' }).click();
    await stock.waitForURL(/\/stock\/kits$/);

    // Stock exit for the reserved surgery: cancelled and long-past surgeries are not offered.
    await stock.goto(`${stack.pageUrl}/output`);
    const available = stock.getByTestId('surgeries-available');
    await available.getByText('Colecistectomia').waitFor();
    expect(await available.innerText()).not.toMatch(/Cirurgia Cancelada|Cirurgia Antiga/);
    expect(await stock.getByText('Nenhuma saída de estoque registrada hoje.').count()).toBe(1);
    await stack.screenshot(stock, 'stock-exit-list');
    await available.getByTestId('surgery-card').filter({ hasText: 'Colecistectomia' }).click();
    await stock.waitForURL(new RegExp(`/output/${SURGERY}/step-1$`));
    const release = stock.getByRole('button', { name: 'Continuar' });
    await stock.getByText('Kits disponíveis: 3').waitFor();
    await scanAll(stock, ['CIRC-ALFA', 'CIRC-BETA']);
    expect(await release.isDisabled()).toBe(true);
    await scan(stock, 'CIRC-GAMA');
    await stack.screenshot(stock, 'stock-exit-scan');
    await release.click();
    await stock.waitForURL(new RegExp(`/output/${SURGERY}/step-2$`));
    await stock.getByText('Agendamento:').waitFor();
    await stack.screenshot(stock, 'stock-exit-summary');
    await stock.getByRole('button', { name: 'Finalizar' }).click();
    await stock.waitForURL(/\/output$/);
    await stock.getByTestId('surgeries-released').getByText('Colecistectomia').waitFor();
    await stack.screenshot(stock, 'stock-exit-released');
    await stock.close();

    // The surgery centre checks the kits and sends them on to the room.
    const centre = await openAs(stack, USERS.centro, '/surgery-center', { department: '1' });
    await centre.getByTestId('surgeries-available').getByText('Colecistectomia').waitFor();
    // Confirmed on an earlier day (no record of today on this kiosk) and not started: still listed.
    await centre.getByTestId('surgeries-confirmed').getByText('Artroscopia').waitFor();
    await stack.screenshot(centre, 'centre-list');
    await centre.getByTestId('surgeries-available').getByTestId('surgery-card').filter({ hasText: 'Colecistectomia' }).click();
    await centre.getByText('Kits disponíveis: 3').waitFor();
    await scanAll(centre, ['CIRC-GAMA', 'CIRC-ALFA', 'CIRC-BETA']);
    await centre.getByRole('button', { name: 'Continuar' }).click();
    await centre.waitForURL(new RegExp(`/surgery-center/${SURGERY}/step-2$`));
    await centre.getByRole('button', { name: 'Finalizar' }).click();
    await centre.waitForURL(/\/surgery-center$/);
    const confirmed = centre.getByTestId('surgeries-confirmed').getByTestId('surgery-card').filter({ hasText: 'Colecistectomia' });
    await confirmed.waitFor();
    await stack.screenshot(centre, 'centre-confirmed');
    // Back at the summary, the same surgery cannot be sent a second time.
    await confirmed.click();
    await centre.getByText('Os kits desta cirurgia já foram enviados para a sala.').waitFor();
    expect(await centre.getByRole('button', { name: 'Finalizar' }).isDisabled()).toBe(true);
    await centre.close();

    // The surgery room: start, kits in, two chosen and weighed, the third scanned back, end.
    const room = await openAs(stack, USERS.sala, '/surgery-room');
    await room.getByTestId('surgeries-upcoming').getByText('Colecistectomia').waitFor();
    await stack.screenshot(room, 'room-list');
    await room.getByTestId('surgeries-upcoming').getByTestId('surgery-card').filter({ hasText: 'Colecistectomia' }).click();
    await room.getByText('Atenção! Ao continuar, você dará início à cirurgia.').waitFor();
    await stack.screenshot(room, 'room-start');
    await room.getByRole('button', { name: 'Continuar' }).click();
    await room.waitForURL(new RegExp(`/surgery-room/${SURGERY}/step-1$`));
    await room.getByText('Kits disponíveis: 3').waitFor();
    await scanAll(room, ['CIRC-ALFA', 'CIRC-BETA', 'CIRC-GAMA']);
    const entered = room.getByRole('button', { name: 'Continuar' });
    await expect.poll(() => entered.isEnabled(), { timeout: 20_000 }).toBe(true);
    await stack.screenshot(room, 'room-entry');
    await entered.click();
    await room.waitForURL(new RegExp(`/surgery-room/${SURGERY}/step-2$`));
    await room.getByText('Kits disponíveis: 3').waitFor();
    await scanAll(room, ['CIRC-BETA', 'CIRC-ALFA']);
    await room.getByRole('button', { name: 'Continuar' }).click();
    await room.waitForURL(new RegExp(`/surgery-room/${SURGERY}/step-3$`));
    await room.getByTestId('kits-not-inspected').getByText('Kit Beta', { exact: true }).waitFor();
    await stack.screenshot(room, 'room-inspect-list');
    await weighInRoom(room, 'CIRC-ALFA', 4.2);
    await room.getByTestId('kits-inspected').getByText('Kit Alfa', { exact: true }).waitFor();
    await scan(room, 'CIRC-ALFA');
    await expectToast(room, 'Kit já inspecionado.');
    await weighInRoom(room, 'CIRC-BETA', 3.5);
    await room.getByRole('button', { name: 'Continuar' }).click();
    await room.waitForURL(new RegExp(`/surgery-room/${SURGERY}/step-4$`));
    const finish = room.getByRole('button', { name: 'Finalizar' });
    await room.getByText('Kits disponíveis: 1').waitFor();
    expect(await finish.isDisabled()).toBe(true);
    await scan(room, 'CIRC-GAMA');
    await stack.screenshot(room, 'room-unused');
    await finish.click();
    await room.waitForURL(/\/surgery-room$/);
    await room.getByTestId('surgeries-finished').getByText('Colecistectomia').waitFor();
    await stack.screenshot(room, 'room-finished');
    await room.close();

    // Every kit where its circuit leaves it, with exactly the entries of its moves and events.
    expect(await kitState(stack, CIRCUIT.alfa)).toEqual([1, 5]);
    expect(await kitState(stack, CIRCUIT.beta)).toEqual([1, 5]);
    expect(await kitState(stack, CIRCUIT.gama)).toEqual([3, 6]);
    const fromStock = [
      'location 4 -> 4',
      'status 7',
      'stock-out',
      'status 3 -> 5',
      'releasement room=5 department=1',
      'location 5',
      'status 2',
    ];
    const expected = {
      [CIRCUIT.alfa]: [
        `location 3 -> ${ALL_PLACES}`,
        'status 1',
        'stock-entry',
        ...fromStock,
        'checking success',
        'location 1 -> 1',
        'status 5',
        'finished-surgery used=true',
      ],
      [CIRCUIT.beta]: [...fromStock, 'checking success', 'location 1 -> 1', 'status 5', 'finished-surgery used=true'],
      [CIRCUIT.gama]: [...fromStock, 'location 3 -> 3', 'status 6', 'finished-surgery used=false'],
    };
    for (const [kit, entries] of Object.entries(expected)) {
      await expect.poll(async () => (await kitLogs(stack, Number(kit))).map(describeEntry), { timeout: 30_000 }).toEqual(entries);
    }
  });

  it('stock exit of a surgery whose department has no clean area: the error first, nothing written or logged', async () => {
    const page = await openAs(stack, USERS.estoque, '/output/4/step-1');
    const message =
      'O centro cirúrgico Centro Cirúrgico Sul não tem área limpa cadastrada. Nenhum kit pode ser liberado para esta cirurgia.';
    await page.getByText(message).waitFor();
    await stack.clearBackendRequests();
    await page.getByText('Kits disponíveis: 1').waitFor();
    await scan(page, 'SUL-KIT');
    await page.getByText('Kits selecionados: 1').waitFor();
    await stack.screenshot(page, 'stock-exit-no-clean-area');
    expect(await page.getByRole('button', { name: 'Continuar' }).isDisabled()).toBe(true);

    await page.goto(`${stack.pageUrl}/output/4/step-2`);
    await page.getByText(message).waitFor();
    expect(await page.getByRole('button', { name: 'Finalizar' }).isDisabled()).toBe(true);
    expect((await stack.backendRequests()).filter((r) => r.method !== 'GET')).toEqual([]);
    expect(await kitLogs(stack, 12)).toEqual([]);
    expect(await kitState(stack, 12)).toEqual([3, 1]);
    await page.close();
  });
});
