import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { settingsFor, startStack, TEST_USERS, type Stack } from './harness';
import { fixPageTime } from './fixtures/fixedTime';
import { recordToasts, shownToasts } from './fixtures/signin/toastLog';

let stack: Stack;
let jwt: string;

beforeAll(async () => {
  stack = await startStack();
  jwt = ((await stack.login(TEST_USERS.estoque)) as { jwt: string }).jwt;
});
afterAll(async () => {
  await stack?.stop();
});

async function save(input: Record<string, unknown>) {
  const answer = await stack.invoke('save', { input, token: jwt });
  if (!answer.ok) throw new Error(`save failed: ${JSON.stringify(answer.error)}`);
  return answer.value as { data: { id: number } };
}

async function kitLogPolls() {
  return (await stack.backendRequests()).filter((request) => request.path === '/api/kit-logs' && request.method === 'GET').length;
}

// A reminder is found only by a poll within its own minute: the page's minute never ends, so every
// poll asks for the minute the reminder is set in, however late in a minute the test starts.
async function openDashboard(now: number): Promise<Page> {
  const page = await stack.newPage();
  await fixPageTime(page, now);
  await recordToasts(page);
  const authUser = await stack.login(TEST_USERS.estoque);
  await stack.seedStorage(page, { config: settingsFor(3, { notification_seconds: 2 }), authUser });
  await page.goto(stack.pageUrl + '/');
  await page.getByRole('button', { name: 'Notificações' }).waitFor();
  return page;
}

describe('notifications at the stock', () => {
  it('announces a kit sent here and a surgery about to start once each, in toasts and in the bell, and keeps the read state', async () => {
    const now = Date.now();
    const page = await openDashboard(now);

    // Kit 2 goes from Cleaning to Stock, then the same save again changes nothing (its entry has no new data).
    const move = { entity: 'kits', id: '2', body: { location: 3 }, params: 'populate=location', log: { code: 'location', notify: [3] } };
    await save(move);
    await save(move);
    const surgery = await save({
      entity: 'surgeries',
      body: {
        name: 'Artroplastia de quadril',
        description: 'Prótese total',
        surgeryType: 1,
        medicalSpecialty: 1,
        department: 1,
        location: 5,
        mainDoctor: 'Dr. Caio Reis',
        medicalTeam: ['Dra. Lia Souza'],
        startDate: new Date(now + 30 * 60_000).toISOString(),
        endDate: new Date(now + 150 * 60_000).toISOString(),
        notifyAt: new Date(now).toISOString(),
        isChecked: false,
        isCancelled: false,
      },
    });

    const kitText = 'Kit Ortopedia transferido para Stock';
    await expect
      .poll(() => shownToasts(page), { timeout: 20_000 })
      .toEqual(
        expect.arrayContaining([expect.stringContaining(kitText), expect.stringContaining('Artroplastia de quadril irá iniciar às')]),
      );
    await stack.screenshot(page, 'notification-toasts');
    // Two more polls find the same records again.
    const polls = await kitLogPolls();
    await expect.poll(kitLogPolls, { timeout: 20_000 }).toBeGreaterThanOrEqual(polls + 2);
    const toasts = await shownToasts(page);
    expect(toasts.filter((text) => text.includes(kitText))).toHaveLength(1);
    expect(toasts.filter((text) => text.includes('Artroplastia de quadril'))).toHaveLength(1);
    expect(toasts.filter((text) => text.includes('Detalhes'))).toHaveLength(1);

    const badge = page.getByTestId('notification-badge');
    expect(await badge.innerText()).toBe('2');
    await page.getByRole('button', { name: 'Notificações' }).click();
    const rows = page.getByRole('list', { name: 'Notificações' }).getByRole('listitem');
    await expect.poll(() => rows.count()).toBe(2);
    expect(await rows.allInnerTexts()).toEqual(
      expect.arrayContaining([expect.stringContaining('Lembrete de Cirurgia'), expect.stringContaining('Alteração de Localidade')]),
    );
    await stack.screenshot(page, 'notification-panel');
    await page.getByRole('button', { name: 'Notificações' }).click();
    await badge.waitFor({ state: 'detached' });

    await page.reload();
    await page.getByRole('button', { name: 'Notificações' }).waitFor();
    await page.getByRole('button', { name: 'Notificações' }).click();
    await expect.poll(() => rows.count()).toBe(2);
    expect(await rows.evaluateAll((items) => items.map((item) => (item as HTMLElement).dataset.read))).toEqual(['true', 'true']);
    expect(await badge.count()).toBe(0);

    // The reminder row leads to the agenda at the surgery's day.
    await rows.filter({ hasText: 'Lembrete de Cirurgia' }).click();
    await page.waitForURL((url) => url.pathname === `/schedule/${surgery.data.id}` && url.searchParams.has('date'));
    await page.close();
  });
});
