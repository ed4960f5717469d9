import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { openSignedIn, startStack, VIEWPORT, type Stack } from './harness';
import { makeKitVideo } from './fixtures/registration/kitCamera';
import { waitForCameraPicture } from './fixtures/cameraFrame';
import { weighOnScale } from './fixtures/scaleWeighing';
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

// Text the operator must read before doing anything: in the window and under nothing else.
async function expectInView(target: Locator, what: string) {
  await target.waitFor();
  await expect.poll(() => tappable(target), { message: `${what} is in view without scrolling` }).toBe(true);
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
  await weighOnScale(stack, page, gross, subject);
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

// The menu's screens that are wizards.
const WIZARDS = new Set([
  '/consultation',
  '/inspection',
  '/inspection-light',
  '/kit-history',
  '/register/item',
  '/register/kit',
  '/schedule/new',
  '/stock/inspection',
  '/stock/inspection-light',
]);

describe('the demo accounts at the touch screen', () => {
  beforeEach(async () => {
    await stack.reset();
    stack.setScaleWeight(0);
  });

  it(
    'reach every screen of the route table through their menus, and a chosen submodule closes its menu',
    { timeout: 300_000 },
    async () => {
      const reached = new Map<string, Set<string>>();
      for (const [name, account] of Object.entries(DEMO)) {
        const page = await openSignedIn(stack, account, '/');
        const menu = page.getByRole('navigation', { name: 'Módulos' });
        await menu.waitFor();
        type Module = { url: string; submodules?: { url: string }[] };
        const modules: Module[] = await page.evaluate(
          () => JSON.parse(localStorage.getItem('authUser')!).user.location.module_role.modules,
        );
        expect(modules.length, name).toBeGreaterThan(0);
        const note = () => (reached.get(routeOf(page)) ?? reached.set(routeOf(page), new Set()).get(routeOf(page))!).add(name);
        // A wizard's bare address goes on to its first step once its screen has drawn; the next tap
        // waits for that, or the late redirect would overtake it.
        const opens = (target: string) => (url: URL) =>
          WIZARDS.has(target) ? url.pathname === `${target}/step-1` : url.pathname === target || url.pathname.startsWith(`${target}/`);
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
    },
  );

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
    // Many toasts fold into a short stack: only a few are drawn, below the module menu (not over
    // the header's greeting) and all in the top third of the screen.
    const menuBottom = (await page.getByRole('navigation', { name: 'Módulos' }).boundingBox())!;
    const drawn = await page
      .locator('[data-sonner-toast][data-visible="true"]')
      .evaluateAll((toasts) =>
        toasts.map((toast) => ({ top: toast.getBoundingClientRect().top, bottom: toast.getBoundingClientRect().bottom })),
      );
    expect(drawn.length).toBeLessThanOrEqual(3);
    for (const { top, bottom } of drawn) {
      expect(top).toBeGreaterThanOrEqual(menuBottom.y + menuBottom.height);
      expect(bottom).toBeLessThan(VIEWPORT.height / 3);
    }
    await page.getByRole('button', { name: 'Confirmar Entrada' }).click();
    await page.waitForURL(/\/stock\/kits$/);
    await page.close();
  });
});

// Demo kits the wizards below scan, with the gross weight that passes their inspection.
const KIT = {
  laparoscopia: { barcode: '76656c6d00000001', weight: 1.69 },
  cesarea: { barcode: '76656c6d00000002', weight: 2.36 },
  ortopediaJoelho: { barcode: '76656c6d00000003' },
  cardiaco: { barcode: '76656c6d00000005' },
  craniotomia: { barcode: '76656c6d00000006', weight: 2.37 },
  urologia: { barcode: '76656c6d00000007', weight: 2.12 },
  amigdalectomia: { barcode: '76656c6d00000009', weight: 2.04 },
};

// Scans a surgery's kit and waits until the scan list has taken it.
async function scanKit(page: Page, barcode: string, selected: number) {
  await scan(page, barcode);
  await page.getByText(`Kits selecionados: ${selected}`).waitFor({ timeout: 20_000 });
}

async function expectEnabled(button: Locator, what: string) {
  await expect.poll(() => button.isEnabled(), { message: `${what} is enabled`, timeout: 20_000 }).toBe(true);
}

// The stock account has eight modules, the longest row of menu over the main area; the others fewer.
const INSPECTIONS = [
  { wizard: 'full inspection', account: 'estoque', path: '/stock/inspection', kit: KIT.laparoscopia, light: false },
  { wizard: 'full inspection', account: 'inspecao', path: '/inspection', kit: KIT.urologia, light: false },
  { wizard: 'light inspection', account: 'estoque', path: '/stock/inspection-light', kit: KIT.cesarea, light: true },
  { wizard: 'light inspection', account: 'inspecao', path: '/inspection-light', kit: KIT.craniotomia, light: true },
] as const;

describe('the wizards at the touch screen', () => {
  beforeEach(async () => {
    await stack.reset();
    stack.setScaleWeight(0);
  });

  it.each(INSPECTIONS)(
    '$wizard at the $account kiosk: the scan instruction in view, each step at its top with its action tappable',
    { timeout: 180_000 },
    async ({ wizard, account, path, kit, light }) => {
      const shot = (step: string) => stack.screenshot(page, `touch-${light ? 'light-' : ''}inspection-${account}-${step}`);
      const page = await openSignedIn(stack, DEMO[account], path);
      await page.waitForURL(/\/step-1$/);
      // The page description says the same: the step's own line is the last one.
      await expectInView(page.getByText('Escaneie o QR Code do kit para iniciar a inspeção.').last(), `${wizard} scan instruction`);
      await expectInView(page.getByText('Caso o kit já esteja no sensor, por favor retire-o.'), `${wizard} empty-scale reminder`);
      await expectAtTop(page, `${wizard} step 1`);
      await shot('scan');
      await scan(page, kit.barcode);

      if (!light) {
        await page.waitForURL(/\/step-2$/, { timeout: 30_000 });
        const moveAll = page.getByRole('button', { name: 'Mover Todos para o Destino' });
        await moveAll.waitFor();
        await expectAtTop(page, `${wizard} item list`);
        const next = page.getByRole('button', { name: 'Continuar' });
        await expectTappable(next, 'item list Continuar');
        await moveAll.click();
        await expectEnabled(next, 'item list Continuar');
        await expectTappable(next, 'item list Continuar once every item was moved');
        await shot('items');
        await next.click();
      }

      await page.waitForURL(light ? /\/step-2$/ : /\/step-3$/, { timeout: 30_000 });
      const advance = page.getByRole('button', { name: 'Avançar' });
      await expectTappable(advance, 'weighing Avançar');
      await expectAtTop(page, `${wizard} weighing`);
      stack.setScaleWeight(kit.weight);
      await advance.click();
      await page
        .getByText(light ? 'Kit validado com sucesso, pode continuar com o procedimento.' : 'Pode continuar para a impressão da etiqueta.')
        .waitFor({ timeout: 20_000 });
      stack.setScaleWeight(0);
      const done = page.getByRole('button', { name: light ? 'Finalizar' : 'Continuar' });
      await expectTappable(done, `weighing ${light ? 'Finalizar' : 'Continuar'}`);
      await shot('weighed');
      if (!light) {
        await done.click();
        await page.waitForURL(/\/step-4$/);
        const print = page.getByRole('button', { name: 'Imprimir Etiqueta' });
        await expectTappable(print, 'Imprimir Etiqueta');
        await expectAtTop(page, `${wizard} label`);
        await shot('label');
      } else {
        await done.click();
        await page.waitForURL((url) => url.pathname === '/');
      }
      await page.close();
    },
  );

  it(
    'stock exit: the scan and the summary open at their top with their action tappable, under the longest module menu',
    { timeout: 180_000 },
    async () => {
      const page = await openSignedIn(stack, DEMO.estoque, '/output/4');
      await page.waitForURL(/\/output\/4\/step-1$/);
      await page.getByText('Kits disponíveis: 2').waitFor();
      await expectInView(page.getByText('Leia os QR Codes dos kits para liberar kits ao centro cirúrgico.'), 'stock exit scan instruction');
      await expectAtTop(page, 'stock exit step 1');
      const next = page.getByRole('button', { name: 'Continuar' });
      await expectTappable(next, 'stock exit Continuar');
      await scanKit(page, KIT.laparoscopia.barcode, 1);
      await scanKit(page, KIT.ortopediaJoelho.barcode, 2);
      await expectEnabled(next, 'stock exit Continuar');
      await expectTappable(next, 'stock exit Continuar with every kit scanned');
      await stack.screenshot(page, 'touch-stock-exit-scan');
      await next.click();

      await page.waitForURL(/\/output\/4\/step-2$/);
      const finish = page.getByRole('button', { name: 'Finalizar' });
      await expectEnabled(finish, 'stock exit Finalizar');
      await expectAtTop(page, 'stock exit step 2');
      await expectTappable(finish, 'stock exit Finalizar');
      await stack.screenshot(page, 'touch-stock-exit-summary');
      await finish.click();
      await page.waitForURL((url) => url.pathname === '/output');
      await page.close();
    },
  );

  it('surgery centre: the scan and the summary open at their top with their action tappable', { timeout: 180_000 }, async () => {
    const page = await openSignedIn(stack, DEMO.centro, '/surgery-center/2', { department: '1' });
    await page.waitForURL(/\/surgery-center\/2\/step-1$/);
    await page.getByText('Kits disponíveis: 1').waitFor();
    await expectInView(page.getByText('Leia os QR Codes dos kits para validar a cirurgia.'), 'surgery centre scan instruction');
    await expectAtTop(page, 'surgery centre step 1');
    const next = page.getByRole('button', { name: 'Continuar' });
    await expectTappable(next, 'surgery centre Continuar');
    await scanKit(page, KIT.cardiaco.barcode, 1);
    await expectEnabled(next, 'surgery centre Continuar');
    await expectTappable(next, 'surgery centre Continuar with every kit scanned');
    await stack.screenshot(page, 'touch-centre-scan');
    await next.click();

    await page.waitForURL(/\/surgery-center\/2\/step-2$/);
    const finish = page.getByRole('button', { name: 'Finalizar' });
    await expectEnabled(finish, 'surgery centre Finalizar');
    await expectAtTop(page, 'surgery centre step 2');
    await expectTappable(finish, 'surgery centre Finalizar');
    await stack.screenshot(page, 'touch-centre-summary');
    await finish.click();
    await page.waitForURL((url) => url.pathname === '/surgery-center');
    await page.close();
  });

  it(
    'surgery room: the start, each step and the kit weighing open at their top with their action tappable',
    { timeout: 240_000 },
    async () => {
      // A confirmed surgery that has not started asks first.
      const page = await openSignedIn(stack, DEMO.sala, '/surgery-room/3');
      await page.getByText('Atenção! Ao continuar, você dará início à cirurgia.').waitFor();
      await expectTappable(page.getByRole('dialog').getByRole('button', { name: 'Continuar' }), 'start dialog Continuar');

      // The surgery under way, from the kits' entry to its end.
      await page.goto(`${stack.pageUrl}/surgery-room/1`);
      await page.waitForURL(/\/surgery-room\/1\/step-1$/);
      await page.getByText('Kits disponíveis: 1').waitFor();
      await expectInView(page.getByText('Faça a leitura do QR Code de todos os Kits para continuar.'), 'room entry scan instruction');
      await expectAtTop(page, 'room step 1');
      const next = page.getByRole('button', { name: 'Continuar' });
      await expectTappable(next, 'room entry Continuar');
      await scanKit(page, KIT.amigdalectomia.barcode, 1);
      await expectEnabled(next, 'room entry Continuar');
      await expectTappable(next, 'room entry Continuar with every kit in');
      await stack.screenshot(page, 'touch-room-entry');
      await next.click();

      await page.waitForURL(/\/surgery-room\/1\/step-2$/);
      await page.getByText('Kits disponíveis: 1').waitFor();
      await expectInView(
        page.getByText('Faça a leitura do QR Code dos Kits que for utilizar na cirurgia.'),
        'room selection scan instruction',
      );
      await expectAtTop(page, 'room step 2');
      await expectTappable(next, 'room selection Continuar');
      await scanKit(page, KIT.amigdalectomia.barcode, 1);
      await expectEnabled(next, 'room selection Continuar');
      await expectTappable(next, 'room selection Continuar with a kit chosen');
      await next.click();

      await page.waitForURL(/\/surgery-room\/1\/step-3$/);
      await page.getByTestId('kits-not-inspected').waitFor();
      await expectInView(
        page.getByText('Leia o QR Code de cada kit individualmente para iniciar a inspeção'),
        'room inspection scan instruction',
      );
      await expectAtTop(page, 'room step 3');
      await stack.screenshot(page, 'touch-room-inspect-list');
      await scan(page, KIT.amigdalectomia.barcode);

      await page.waitForURL(/\/surgery-room\/inspect\/9$/, { timeout: 20_000 });
      const advance = page.getByRole('button', { name: 'Avançar' });
      await expectTappable(advance, 'room weighing Avançar');
      await expectAtTop(page, 'room kit weighing');
      stack.setScaleWeight(KIT.amigdalectomia.weight);
      await advance.click();
      await page.getByText('Kit validado com sucesso, pode continuar com o procedimento.').waitFor({ timeout: 20_000 });
      stack.setScaleWeight(0);
      const weighed = page.getByRole('button', { name: 'Finalizar' });
      await expectTappable(weighed, 'room weighing Finalizar');
      await stack.screenshot(page, 'touch-room-weighed');
      await weighed.click();

      await page.waitForURL(/\/surgery-room\/1\/step-3$/);
      await page.getByTestId('kits-inspected').waitFor();
      await expectAtTop(page, 'room step 3 with every kit weighed');
      await expectTappable(next, 'room inspection Continuar');
      await next.click();

      await page.waitForURL(/\/surgery-room\/1\/step-4$/);
      await page.getByText('Todos os kits foram utilizados na cirurgia.').waitFor();
      await expectAtTop(page, 'room step 4');
      const finish = page.getByRole('button', { name: 'Finalizar' });
      await expectTappable(finish, 'room Finalizar');
      await stack.screenshot(page, 'touch-room-unused');
      await finish.click();
      await page.waitForURL((url) => url.pathname === '/surgery-room');
      await page.close();
    },
  );

  it(
    'kit editing: data, photo, items and weighing open at their top with their action tappable, under the longest module menu',
    { timeout: 240_000 },
    async () => {
      const page = await openSignedIn(stack, DEMO.estoque, '/stock/edit/kit/1/step-1');
      await expect.poll(() => page.getByLabel('Nome').inputValue(), { timeout: 20_000 }).toBe('Laparoscopia');
      await expectAtTop(page, 'kit data');
      await expectTappable(page.getByRole('button', { name: 'Salvar' }), 'kit data Salvar');
      await stack.screenshot(page, 'touch-kit-edit-data');

      await page.goto(`${stack.pageUrl}/stock/edit/kit/1/step-2`);
      await page.getByTestId('photo-capture').waitFor();
      await expectAtTop(page, 'kit photo');
      await takePhoto(page);
      await expectTappable(page.getByRole('button', { name: 'Salvar' }), 'kit photo Salvar');
      await stack.screenshot(page, 'touch-kit-edit-photo');

      await page.goto(`${stack.pageUrl}/stock/edit/kit/1/step-3`);
      await page.waitForURL(/\/step-3\/step-1$/);
      const allis = page.getByRole('article', { name: 'Pinça Allis' });
      await allis.waitFor();
      await expectAtTop(page, 'kit items');
      const next = page.getByRole('button', { name: 'Continuar' });
      await expectTappable(page.getByRole('button', { name: 'Adicionar novo item' }), 'Adicionar novo item');
      await expectTappable(next, 'kit items Continuar');
      await allis.getByRole('button', { name: 'Deletar' }).click();
      await page
        .getByRole('alertdialog')
        .getByRole('button', { name: /deletar/i })
        .click();
      await allis.waitFor({ state: 'detached' });
      await expectEnabled(next, 'kit items Continuar');
      await expectTappable(next, 'kit items Continuar with a change');
      await stack.screenshot(page, 'touch-kit-edit-items');
      await next.click();

      await page.waitForURL(/\/step-3\/step-2$/);
      await page.getByRole('button', { name: 'Avançar' }).waitFor();
      await expectAtTop(page, 'kit final weighing');
      await weigh(page, 1.31);
      const finish = page.getByRole('button', { name: 'Finalizar' });
      await expectEnabled(finish, 'kit edit Finalizar');
      await expectTappable(finish, 'kit edit Finalizar');
      await stack.screenshot(page, 'touch-kit-edit-weighed');
      await finish.click();
      await page.waitForURL(/\/stock\/kits$/);
      await page.close();
    },
  );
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
