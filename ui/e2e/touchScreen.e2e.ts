import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { openSignedIn, startStack, VIEWPORT, type Stack } from './harness';
import { makeKitVideo } from './fixtures/registration/kitCamera';
import { waitForCameraPicture } from './fixtures/cameraFrame';
import { scanCode as scan } from './fixtures/codeReader';

// The kiosk's touch screen (1280x800) with the demo hospital: every account's menu, the kit
// registration's steps, the stock entry and the toasts, as a person at the screen meets them.
let stack: Stack;

beforeAll(async () => {
  stack = await startStack({ seed: 'demo', fakeCamera: makeKitVideo(), scale: { weight: 0 } });
});
afterAll(async () => {
  await stack?.stop();
});

const DEMO = {
  limpeza: { identifier: 'limpeza', password: 'demo-limpeza', location: 1 },
  inspecao: { identifier: 'inspecao', password: 'demo-inspecao', location: 2 },
  estoque: { identifier: 'estoque', password: 'demo-estoque', location: 3 },
  centro: { identifier: 'centro', password: 'demo-centro', location: 4 },
  sala: { identifier: 'sala', password: 'demo-sala', location: 5 },
  agenda: { identifier: 'agenda', password: 'demo-agenda', location: 9 },
  supervisor: { identifier: 'supervisor', password: 'demo-supervisor', location: 3 },
};

// Where the element's centre is, a tap lands on the element itself: inside the window and under
// nothing else (a toast, a sticky bar, a pop-over).
async function tappable(target: Locator): Promise<boolean> {
  return target.evaluate((element) => {
    const box = element.getBoundingClientRect();
    if (box.width === 0 || box.top < 0 || box.left < 0 || box.bottom > innerHeight || box.right > innerWidth) return false;
    const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    if (hit === null) return false;
    // A disabled button lets the pointer through to what holds it: nothing else may lie over it.
    const disabled = (element as HTMLButtonElement).disabled === true;
    return hit === element || element.contains(hit) || (disabled && hit.contains(element));
  });
}

async function expectTappable(target: Locator, what: string) {
  await target.waitFor();
  await expect.poll(() => tappable(target), { message: `${what} can be tapped without scrolling` }).toBe(true);
}

// A new step opens at its top: the main area is not scrolled.
async function expectAtTop(page: Page, step: string) {
  await expect
    .poll(() => page.evaluate(() => document.querySelector('main')?.scrollTop ?? -1), { message: `${step} opens at its top` })
    .toBe(0);
}


async function chooseFirst(page: Page, field: string) {
  await page.getByRole('combobox', { name: field }).click();
  await page.getByRole('option').first().click();
}

async function weigh(page: Page, gross: number, subject = 'Kit') {
  await expectTappable(page.getByRole('button', { name: 'Avançar' }), 'Avançar');
  stack.setScaleWeight(gross);
  await page.getByRole('button', { name: 'Avançar' }).click();
  await page.getByText(`Retire o ${subject} do sensor`).waitFor({ timeout: 20_000 });
  stack.setScaleWeight(0);
  await page.getByText('Leitura bem sucedida, pode prosseguir.').waitFor({ timeout: 20_000 });
}

async function takePhoto(page: Page) {
  await waitForCameraPicture(page);
  await expectTappable(page.getByRole('button', { name: 'Fotografar' }), 'Fotografar');
  await page.getByRole('button', { name: 'Fotografar' }).click();
  await page.getByRole('button', { name: 'Descartar foto' }).waitFor();
}

// Routes a menu leads to, as the address reads once a wizard has opened its first step.
const routeOf = (page: Page) => new URL(page.url()).pathname.replace(/\/step-\d+$/, '') || '/';

// The route table's screens that need no record id. Left out: /register-kit (the same wizard as
// /register/kit) and /schedule/success (shown after a reservation is saved).
const MENU_ROUTES = [
  '/',
  '/consultation',
  '/input',
  '/inspection',
  '/inspection-light',
  '/kit-history',
  '/output',
  '/register/item',
  '/register/kit',
  '/schedule',
  '/schedule/new',
  '/stock/inspection',
  '/stock/inspection-light',
  '/stock/items',
  '/stock/kits',
  '/surgery-center',
  '/surgery-room',
];

describe('the demo accounts at the touch screen', () => {
  beforeEach(async () => {
    await stack.reset();
    stack.setScaleWeight(0);
  });

  it('reach every screen of the route table through their menus, and a chosen submodule closes its menu', { timeout: 300_000 }, async () => {
    const reached = new Map<string, Set<string>>();
    for (const [name, account] of Object.entries(DEMO)) {
      const page = await openSignedIn(stack, account, '/');
      const menu = page.getByRole('navigation', { name: 'Módulos' });
      await menu.waitFor();
      type Module = { url: string; submodules?: { url: string }[] };
      const modules: Module[] = await page.evaluate(() => JSON.parse(localStorage.getItem('authUser')!).user.location.module_role.modules);
      expect(modules.length, name).toBeGreaterThan(0);
      const note = () => (reached.get(routeOf(page)) ?? reached.set(routeOf(page), new Set()).get(routeOf(page))!).add(name);
      const opens = (target: string) => (url: URL) => url.pathname === target || url.pathname.startsWith(`${target}/`);
      for (const [index, module] of modules.entries()) {
        const cell = menu.locator(':scope > *').nth(index);
        const submodules = module.submodules ?? [];
        if (submodules.length === 0) {
          await cell.click();
          await page.waitForURL(opens(module.url));
          note();
          continue;
        }
        for (const submodule of submodules) {
          await cell.click();
          const target = module.url + submodule.url;
          await page.getByRole('dialog').locator(`a[href="${target}"]`).click();
          await page.waitForURL(opens(target));
          // The submenu closes once a submodule is chosen, so the screen below is free, and the
          // Enter that ends a code read there does not open it again.
          await page.getByRole('dialog').waitFor({ state: 'detached' });
          await page.keyboard.press('Enter');
          await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
          expect(await page.getByRole('dialog').count(), `${target} after Enter`).toBe(0);
          note();
        }
      }
      await page.close();
    }
    const listed = [...reached.keys()].sort();
    console.log(
      'routes reached from the demo menus:\n' + listed.map((route) => `  ${route}  (${[...reached.get(route)!].join(', ')})`).join('\n'),
    );
    expect(MENU_ROUTES.filter((route) => !reached.has(route))).toEqual([]);
  });

  it('keeps every step action of the kit registration in view, with each step opening at its top', { timeout: 300_000 }, async () => {
    const page = await openSignedIn(stack, DEMO.estoque, '/register/kit');
    expect(page.viewportSize()).toEqual(VIEWPORT);
    await page.waitForURL(/\/register\/kit\/step-1$/);
    await page.getByText('Cole a etiqueta no Kit e escaneie o QR Code para iniciar o cadastro.').waitFor();
    await scan(page, '76656c6d-2801');
    await page.waitForURL(/step-2$/, { timeout: 30_000 });
    await expectTappable(page.getByRole('button', { name: 'Continuar' }), 'step 2 Continuar');
    await expectAtTop(page, 'step 2');
    await page.getByLabel('Nome').fill('Vascular');
    await page.getByLabel('Descrição', { exact: true }).fill('Instrumental vascular');
    await page.getByLabel('Descrição do fornecedor').fill('VASC-1');
    await page.getByLabel('Médico').fill('Dra. Marta Reis');
    await chooseFirst(page, 'Especialidade médica');
    await chooseFirst(page, 'Tipo de esterilização');
    await expectTappable(page.getByRole('button', { name: 'Continuar' }), 'step 2 Continuar after the form');
    await page.getByRole('button', { name: 'Continuar' }).click();

    await page.waitForURL(/step-3$/);
    await page.getByTestId('photo-capture').waitFor();
    await expectAtTop(page, 'step 3');
    await takePhoto(page);
    await expectTappable(page.getByRole('button', { name: 'Continuar' }), 'step 3 Continuar');
    await stack.screenshot(page, 'touch-register-photo');
    await page.getByRole('button', { name: 'Continuar' }).click();

    await page.waitForURL(/step-4$/);
    await page.getByRole('button', { name: 'Avançar' }).waitFor();
    await expectAtTop(page, 'step 4');
    await weigh(page, 1.2);
    await expectTappable(page.getByRole('button', { name: 'Continuar' }), 'step 4 Continuar');
    await page.getByRole('button', { name: 'Continuar' }).click();

    await page.waitForURL(/step-5$/);
    await page.getByRole('button', { name: 'Novo item' }).waitFor();
    await expectAtTop(page, 'step 5');
    await expectTappable(page.getByRole('button', { name: 'Novo item' }), 'Novo item');
    await expectTappable(page.getByRole('button', { name: 'Continuar' }), 'step 5 Continuar');
    await stack.screenshot(page, 'touch-register-items');
    await page.close();
  });

  it('keeps every step action of the item registration in view, with each step opening at its top', { timeout: 300_000 }, async () => {
    const page = await openSignedIn(stack, DEMO.estoque, '/register/item');
    await page.getByText('Cole a etiqueta no Item e escaneie o QR Code para iniciar o cadastro.').waitFor();
    await scan(page, '76656c6d-2802');
    await page.getByLabel('Código de barras').waitFor({ timeout: 30_000 });
    await expectAtTop(page, 'item step 2');
    await expectTappable(page.getByRole('button', { name: 'Continuar' }), 'item step 2 Continuar');
    await page.getByLabel('Nome').fill('Pinça Kelly');
    await page.getByLabel('Descrição', { exact: true }).fill('Pinça hemostática');
    await page.getByLabel('Descrição do fornecedor').fill('PK-14');
    await page.getByLabel('Médico').fill('Dra. Marta Reis');
    await chooseFirst(page, 'Tipo do item');
    await chooseFirst(page, 'Tipo de esterilização');
    await expectTappable(page.getByRole('button', { name: 'Continuar' }), 'item step 2 Continuar after the form');
    await page.getByRole('button', { name: 'Continuar' }).click();

    await page.getByTestId('photo-capture').waitFor();
    await expectAtTop(page, 'item step 3');
    await takePhoto(page);
    await expectTappable(page.getByRole('button', { name: 'Continuar' }), 'item step 3 Continuar');
    await page.getByRole('button', { name: 'Continuar' }).click();

    await page.getByRole('button', { name: 'Avançar' }).waitFor();
    await expectAtTop(page, 'item step 4');
    await weigh(page, 0.35, 'Item');
    await expectTappable(page.getByRole('button', { name: 'Finalizar' }), 'item Finalizar');
    await stack.screenshot(page, 'touch-register-item-weighed');
    await page.close();
  });

  it("keeps the new reservation's Continuar in view, and its date picker names month and year apart", { timeout: 120_000 }, async () => {
    const page = await openSignedIn(stack, DEMO.agenda, '/schedule/new');
    await page.waitForURL(/\/schedule\/new\/step-1$/);
    await expectTappable(page.getByRole('button', { name: 'Continuar' }), 'reservation Continuar');
    await expectAtTop(page, 'reservation step 1');
    await page.getByPlaceholder('Informe o Início da Cirurgia').click();
    const month = page.locator('.p-datepicker-title .p-datepicker-month');
    const year = page.locator('.p-datepicker-title .p-datepicker-year');
    await month.waitFor();
    const [monthBox, yearBox] = [(await month.boundingBox())!, (await year.boundingBox())!];
    expect(Math.abs(yearBox.y - monthBox.y)).toBeLessThan(4);
    expect(yearBox.x - (monthBox.x + monthBox.width)).toBeGreaterThanOrEqual(4);
    await stack.screenshot(page, 'touch-reservation-date');
    await page.close();
  });

  it('leaves every button tappable under a burst of toasts, and keeps "Confirmar Entrada" in view', { timeout: 120_000 }, async () => {
    // The demo's kit arrivals of the last hour reach the stock at sign-in: ten notifications at once.
    const page = await openSignedIn(stack, DEMO.estoque, '/input');
    await expect.poll(() => page.locator('[data-sonner-toast]').count(), { timeout: 30_000 }).toBeGreaterThanOrEqual(5);
    await scan(page, '76656c6d00000008');
    await page.getByText('Cirurgia Geral', { exact: true }).waitFor();
    await scan(page, '76656c6d0000000b');
    await page.getByText('Hérnia', { exact: true }).waitFor();
    await expect.poll(() => page.getByRole('button', { name: 'Confirmar Entrada' }).isEnabled()).toBe(true);
    await stack.screenshot(page, 'touch-toast-burst');
    const buttons = page.locator('header button, nav button, main button');
    const total = await buttons.count();
    expect(total).toBeGreaterThan(8);
    const covered: string[] = [];
    for (let index = 0; index < total; index++) {
      const button = buttons.nth(index);
      if (!(await button.isVisible())) continue;
      if (!(await tappable(button))) covered.push((await button.getAttribute('aria-label')) ?? (await button.innerText()));
    }
    expect(covered).toEqual([]);
    // Many toasts fold into a short stack: only a few are drawn, all in the top fifth of the screen.
    const drawn = await page.locator('[data-sonner-toast][data-visible="true"]').evaluateAll((toasts) =>
      toasts.map((toast) => toast.getBoundingClientRect().bottom),
    );
    expect(drawn.length).toBeLessThanOrEqual(3);
    for (const bottom of drawn) expect(bottom).toBeLessThan(VIEWPORT.height / 5);
    await page.getByRole('button', { name: 'Confirmar Entrada' }).click();
    await page.waitForURL(/\/stock\/kits$/);
    await page.close();
  });
});

describe('with the content service gone while signed in', () => {
  afterAll(async () => {
    await stack.startService();
  });

  it('consultation and the agenda say that the server cannot be reached, and try again', { timeout: 180_000 }, async () => {
    await stack.reset();
    const page = await openSignedIn(stack, DEMO.agenda, '/');
    const menu = page.getByRole('navigation', { name: 'Módulos' });
    await menu.getByRole('button', { name: 'Consulta' }).click();
    await page.waitForURL(/\/consultation\/step-1$/);
    await stack.stopService();

    await scan(page, '76656c6d00000001');
    const alert = page.getByRole('alert').filter({ hasText: 'Não foi possível conectar ao servidor.' });
    await alert.waitFor();
    expect(await alert.textContent()).toContain('76656c6d00000001');
    await expectTappable(alert.getByRole('button', { name: 'Tentar novamente' }), 'consultation Tentar novamente');
    await stack.screenshot(page, 'touch-consultation-offline');
    await stack.startService();
    await alert.getByRole('button', { name: 'Tentar novamente' }).click();
    await page.waitForURL(/\/consultation\/step-2$/);
    await page.getByText('Laparoscopia', { exact: false }).first().waitFor();
    await alert.waitFor({ state: 'detached' });

    await stack.stopService();
    await menu.getByRole('button', { name: 'Agenda' }).click();
    await page.getByRole('dialog').locator('a[href="/schedule"]').click();
    await page.waitForURL((url) => url.pathname === '/schedule');
    const agendaAlert = page.getByRole('alert').filter({ hasText: 'Não foi possível conectar ao servidor.' });
    await agendaAlert.waitFor();
    await stack.screenshot(page, 'touch-agenda-offline');
    await stack.startService();
    await agendaAlert.getByRole('button', { name: 'Tentar novamente' }).click();
    await agendaAlert.waitFor({ state: 'detached' });
    await page.locator('.rbc-event').first().waitFor();
    await page.close();
  });
});
