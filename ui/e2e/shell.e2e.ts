import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openSignedIn, settingsFor, startStack, STRAPI_URL, TEST_USERS, type Stack } from './harness';

let stack: Stack;

beforeAll(async () => {
  stack = await startStack({ thermometer: { lines: 3 } });
});
afterAll(async () => {
  await stack?.stop();
});

async function pathAfterLoad(page: import('playwright-core').Page, target: string) {
  await page.waitForURL((url) => url.pathname === target, { timeout: 30_000 });
  return new URL(page.url()).pathname;
}

describe('route guard', () => {
  it.each([['/'], ['/login'], ['/stock/kits']])('sends %s to /create-config on a kiosk without settings', async (path) => {
    const page = await stack.newPage();
    await stack.seedStorage(page, {});
    await page.goto(stack.pageUrl + path);
    expect(await pathAfterLoad(page, '/create-config')).toBe('/create-config');
    await page.close();
  });

  it.each([['/'], ['/stock/kits'], ['/schedule/42']])('sends %s to /login without a session', async (path) => {
    const page = await stack.newPage();
    await stack.seedStorage(page, { config: settingsFor(3) });
    await page.goto(stack.pageUrl + path);
    expect(await pathAfterLoad(page, '/login')).toBe('/login');
    await page.close();
  });
});

describe('signed-in shell', () => {
  it('keeps the bottom of a long screen reachable below the header and the module menu', async () => {
    const page = await openSignedIn(stack, TEST_USERS.estoque, '/stock/kits');
    await page.getByRole('article').first().waitFor();
    const rows = await page.evaluate(() => {
      const main = document.querySelector('main')!;
      main.scrollTop = main.scrollHeight;
      const last = main.lastElementChild!.getBoundingClientRect();
      return { mainBottom: main.getBoundingClientRect().bottom, lastBottom: last.bottom, height: window.innerHeight };
    });
    expect(rows.mainBottom).toBeLessThanOrEqual(rows.height);
    expect(rows.lastBottom).toBeLessThanOrEqual(rows.height);
    await page.close();
  });

  it('shows the header, the clock bar with a reading, the menu and the default heading', async () => {
    const page = await openSignedIn(stack, TEST_USERS.estoque, '/', { thermometer_dir_path: stack.thermometerDir });
    await page.getByRole('heading', { name: 'Dashboard' }).waitFor();
    const header = page.locator('header');
    await expect.poll(() => header.innerText()).toMatch(/Olá, Ana Estoque/);
    expect(await header.innerText()).toMatch(/Você está em Central de Material Esterilizado - Stock/);
    await expect.poll(() => header.innerText()).toMatch(/Versão: 2\.1\.1/);
    await expect.poll(() => page.getByTestId('clock-bar').innerText()).toMatch(/\d+(\.\d+)? ºC\s*-\s*\d+(\.\d+)?%/);
    const menu = page.getByRole('navigation', { name: 'Módulos' });
    expect(await menu.getByRole('button').allInnerTexts()).toEqual(['Dashboard', 'Estoque', 'Entrada', 'Saída', 'Cadastro', 'Agenda']);
    expect(await page.getByText('Bem vindo ao painel de controle').isVisible()).toBe(true);
    await stack.screenshot(page, 'dashboard');
    await page.close();
  });

  it('shows the registered face photo of a user who has one, from the backend media address', async () => {
    const page = await openSignedIn(stack, { identifier: 'rosto', password: 'rosto-senha', location: 3 }, '/');
    const photo = page.locator('header img[alt="Logo"]').nth(1);
    await photo.waitFor();
    expect(await photo.getAttribute('src')).toMatch(new RegExp(`^${STRAPI_URL}/uploads/`));
    await expect.poll(() => photo.evaluate((img: HTMLImageElement) => img.naturalWidth)).toBeGreaterThan(0);
    await page.close();
  });

  it('says when there is no thermometer reading', async () => {
    const page = await openSignedIn(stack, TEST_USERS.estoque, '/', { thermometer_dir_path: `${stack.tempDir}/empty` });
    await expect.poll(() => page.getByTestId('clock-bar').innerText()).toMatch(/Dados do termômetro não disponíveis/);
    await page.close();
  });

  it('opens a submodule pop-over below its module and goes to the chosen path', async () => {
    const page = await openSignedIn(stack, TEST_USERS.estoque, '/');
    await page.getByRole('button', { name: 'Estoque' }).click();
    const kits = page.getByRole('link', { name: 'Kits' });
    await kits.waitFor();
    const moduleBox = (await page.getByRole('button', { name: 'Estoque' }).boundingBox())!;
    const panelBox = (await kits.boundingBox())!;
    expect(Math.abs(panelBox.y - (moduleBox.y + moduleBox.height))).toBeLessThan(2);
    await stack.screenshot(page, 'menu-popover');
    await kits.click();
    await page.waitForURL(/\/stock\/kits$/);
    await page.getByRole('heading', { name: 'Estoque de Kits' }).waitFor();
    expect(await page.getByRole('link', { name: 'Kits' }).count()).toBe(0);
    await page.close();
  });

  it.each([
    ['/inspection', '/inspection/step-1', 'Inspeção', 4],
    ['/register/kit', '/register/kit/step-1', 'Cadastrar Kit', 6],
    ['/stock/edit/kit/5/step-3', '/stock/edit/kit/5/step-3/step-1', 'Editar Kit #5', 2],
  ])('%s goes to %s with its step bar', async (path, target, heading, steps) => {
    const page = await openSignedIn(stack, TEST_USERS.estoque, path);
    expect(await pathAfterLoad(page, target)).toBe(target);
    await page.getByRole('heading', { name: heading }).waitFor();
    // The step bar comes with the wizard's own chunk, which may draw after the heading.
    await expect.poll(() => page.getByRole('list', { name: 'Steps' }).locator('li').count()).toBe(steps);
    if (path === '/register/kit') await stack.screenshot(page, 'wizard-steps');
    await page.close();
  });

  it('answers an unknown path with the router error view', async () => {
    const page = await openSignedIn(stack, TEST_USERS.estoque, '/nada-aqui');
    await page.getByText('Unexpected Application Error!').waitFor();
    expect(await page.getByText('404 Not Found').count()).toBe(1);
    await page.close();
  });
});

describe('idle logout', () => {
  it('logs a user out after the configured minutes without activity and reloads at /login', async () => {
    const page = await stack.newPage();
    await page.clock.install();
    const authUser = await stack.login(TEST_USERS.sala);
    await stack.seedStorage(page, { config: settingsFor(5, { inactivity_minutes: 5 }), authUser });
    await page.goto(`${stack.pageUrl}/`);
    await page.getByRole('heading', { name: 'Dashboard' }).waitFor();
    await page.clock.runFor(4 * 60_000);
    await page.mouse.move(200, 300);
    await page.clock.runFor(4 * 60_000);
    expect(new URL(page.url()).pathname).toBe('/');
    await page.clock.runFor(60_000 + 1_000);
    expect(await pathAfterLoad(page, '/login')).toBe('/login');
    expect(await page.evaluate(() => localStorage.getItem('authUser'))).toBeNull();
    await page.close();
  });

  it('keeps an always-connected user signed in', async () => {
    const page = await stack.newPage();
    await page.clock.install();
    const authUser = await stack.login(TEST_USERS.estoque);
    await stack.seedStorage(page, { config: settingsFor(3, { inactivity_minutes: 5 }), authUser });
    await page.goto(`${stack.pageUrl}/`);
    await page.getByRole('heading', { name: 'Dashboard' }).waitFor();
    await page.clock.runFor(30 * 60_000);
    expect(new URL(page.url()).pathname).toBe('/');
    expect(await page.evaluate(() => localStorage.getItem('authUser'))).not.toBeNull();
    await page.close();
  });
});
