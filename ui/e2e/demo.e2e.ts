import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { settingsFor, startStack, type Stack } from './harness';
import { UI_DIR } from './binaries';
import { makePictureVideo } from './fixtures/signin/fakeCamera';
import { openSecondCamera, seedPage } from './fixtures/signin/secondCamera';

// The networks run on WebAssembly in headless Chromium: a face takes about a second; a busy
// 2-core machine takes several times longer.
// A bound, not a wait: on a busy 2-core machine with devhost.exe under Wine beside it, a face sign-in
// after the logout's reload outlasted 60 s.
const FACE_TIMEOUT = 150_000;
const DEMO_FACES = path.resolve(UI_DIR, '../backend/seed/demo-faces');

let stack: Stack;

beforeAll(async () => {
  stack = await startStack({ seed: 'demo' });
});
afterAll(async () => {
  await stack?.stop();
});

const session = (page: Page) => page.evaluate(() => JSON.parse(localStorage.getItem('authUser') ?? 'null'));

async function openLogin(page: Page, location: number) {
  await seedPage(page, stack, { config: settingsFor(location) });
  await page.goto(`${stack.pageUrl}/login`);
  await page.getByPlaceholder('Insira seu usuário').waitFor();
}

describe('the demo hospital', () => {
  it.each([
    ['limpeza', 'demo-limpeza', 1, 'Joana Ribeiro'],
    ['inspecao', 'demo-inspecao', 2, 'Márcia Almeida'],
    ['estoque', 'demo-estoque', 3, 'Ana Carvalho'],
    ['centro', 'demo-centro', 7, 'Rafaela Souza'],
    ['sala', 'demo-sala', 6, 'Beatriz Lima'],
    ['agenda', 'demo-agenda', 9, 'Carla Pereira'],
    ['supervisor', 'demo-supervisor', 5, 'Helena Martins'],
  ])('%s signs in with the password straight to the dashboard', async (username, password, location, name) => {
    const page = await stack.newPage();
    await openLogin(page, location);
    await page.getByPlaceholder('Insira seu usuário').fill(username);
    await page.getByPlaceholder('Insira sua senha').fill(password);
    await page.getByRole('button', { name: 'Login', exact: true }).click();
    await page.waitForURL((url) => url.pathname === '/');
    await page.getByRole('heading', { name: 'Dashboard' }).waitFor();
    const signedIn = await session(page);
    expect(signedIn.user.name).toBe(name);
    expect(signedIn.user.location.id).toBe(location);
    expect(signedIn.user.user_media.descriptor).toHaveLength(128);
    expect(await page.getByText('Registrar foto do usuário').count()).toBe(0);
    if (username === 'estoque') await stack.screenshot(page, 'demo-dashboard');
    await page.close();
  });

  it('says the camera is unavailable when none can start, and the dialog still closes', async () => {
    const page = await stack.newPage();
    await openLogin(page, 3);
    await page.getByRole('button', { name: 'Login por Face ID' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByText('Câmera indisponível').waitFor();
    expect(await dialog.getByRole('alert').textContent()).toMatch(/Nenhuma câmera|acesso à câmera foi negado/);
    expect(await dialog.getByLabel('Carregando câmera').count()).toBe(0);
    await stack.screenshot(page, 'camera-unavailable');
    await dialog.getByRole('button', { name: /close|fechar/i }).click();
    await dialog.waitFor({ state: 'detached' });
    expect(new URL(page.url()).pathname).toBe('/login');
    await page.close();
  });

  it(
    'signs the stock account in by the face in its demo portrait',
    async () => {
      const camera = await openSecondCamera(stack, makePictureVideo(path.join(DEMO_FACES, 'estoque.jpg')));
      try {
        const page = await camera.newPage();
        await openLogin(page, 3);
        await page.getByRole('button', { name: 'Login por Face ID' }).click();
        await page.waitForURL((url) => url.pathname === '/', { timeout: FACE_TIMEOUT });
        const byFace = await session(page);
        expect(byFace.user.name).toBe('Ana Carvalho');
        expect(byFace.user.location.id).toBe(3);
      } finally {
        await camera.browser.close();
      }
    },
    FACE_TIMEOUT + 60_000,
  );
});
