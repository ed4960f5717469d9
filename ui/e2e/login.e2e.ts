import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { settingsFor, startStack, TEST_USERS, type Stack } from './harness';
import { makeFaceVideo } from './fixtures/signin/fakeCamera';
import { openSecondCamera, seedPage } from './fixtures/signin/secondCamera';
import { recordToasts, shownToasts } from './fixtures/signin/toastLog';

// The networks run on WebAssembly in headless Chromium: a face takes about a second, a page load
// with its networks a few; a busy 2-core machine takes several times longer.
// A bound, not a wait: on a busy 2-core machine with devhost.exe under Wine beside it, a face sign-in
// after the logout's reload outlasted 60 s.
const FACE_TIMEOUT = 150_000;
const FACE_TEST_TIMEOUT = 360_000;
const FAILED = 'Credenciais inválidas ou usuário não autorizado!';

let stack: Stack;

beforeAll(async () => {
  stack = await startStack({ fakeCamera: makeFaceVideo('first') });
});
afterAll(async () => {
  await stack?.stop();
});

const session = (page: Page) => page.evaluate(() => JSON.parse(localStorage.getItem('authUser') ?? 'null'));

async function openLogin(page: Page) {
  await stack.seedStorage(page, { config: settingsFor(3) });
  await page.goto(`${stack.pageUrl}/login`);
  await page.getByPlaceholder('Insira seu usuário').waitFor();
}

async function passwordLogin(page: Page, user: { identifier: string; password: string }) {
  await page.getByPlaceholder('Insira seu usuário').fill(user.identifier);
  await page.getByPlaceholder('Insira sua senha').fill(user.password);
  await page.getByRole('button', { name: 'Login', exact: true }).click();
}

describe('sign-in at a stock kiosk', () => {
  it('shows at once that it is working and tells a service that hangs, well before the native stall limit', async () => {
    const page = await stack.newPage();
    await openLogin(page);
    stack.holdService(true);
    try {
      await passwordLogin(page, TEST_USERS.estoque);
      const login = page.getByRole('button', { name: 'Login', exact: true });
      await expect.poll(() => login.getAttribute('aria-busy')).toBe('true');
      expect(await login.isDisabled()).toBe(true);
      // A bound below the native side's own minute on a silent service, which the login waited out twice.
      await page.getByText('Não foi possível conectar ao servidor.').waitFor({ timeout: 40_000 });
      expect(await login.getAttribute('aria-busy')).toBe('false');
      expect(await session(page)).toBeNull();
    } finally {
      stack.holdService(false);
    }
    await page.close();
  });

  it('refuses a user of another location with the form message', async () => {
    const page = await stack.newPage();
    await openLogin(page);
    await passwordLogin(page, TEST_USERS.sala);
    await page.getByText(FAILED).waitFor();
    expect(new URL(page.url()).pathname).toBe('/login');
    expect(await session(page)).toBeNull();
    await stack.screenshot(page, 'login-refused');
    await page.close();
  });

  it(
    'registers the face on the first password login, then signs the same user in by face',
    async () => {
      const page = await stack.newPage();
      await recordToasts(page);
      await openLogin(page);
      await stack.screenshot(page, 'login');
      await passwordLogin(page, TEST_USERS.estoque);

      await page.getByText('Registrar foto do usuário').waitFor();
      expect(await session(page)).toBeNull();
      await page.waitForURL((url) => url.pathname === '/', { timeout: FACE_TIMEOUT });
      await expect
        .poll(() => shownToasts(page))
        .toEqual([expect.stringContaining('Informações do usuário cadastradas! Redirecionando para o sistema...')]);
      const registered = await session(page);
      expect(registered.user.id).toBe(1);
      expect(registered.user.user_media.descriptor).toHaveLength(128);
      expect(registered.user.user_media.photo.mime).toBe('image/webp');
      expect([registered.user.user_media.photo.width, registered.user.user_media.photo.height]).toEqual([640, 480]);
      await stack.screenshot(page, 'registered-dashboard');

      // "Sair" loads the page anew at /login: a tap before that document has loaded would be lost with
      // the old one, so wait for the new document rather than the address.
      const reloaded = page.waitForEvent('load');
      await page.getByRole('button', { name: 'Sair' }).click();
      await reloaded;
      expect(new URL(page.url()).pathname).toBe('/login');
      await page.getByRole('button', { name: 'Login por Face ID' }).click();
      // After the logout's reload the networks load again; on a busy 2-core machine that outlasted the default 30 s.
      await page.getByText('Para logar por Face ID, aproxime seu rosto até que a borda seja verde.').waitFor({ timeout: FACE_TIMEOUT });
      await page.waitForURL((url) => url.pathname === '/', { timeout: FACE_TIMEOUT });
      const byFace = await session(page);
      expect(byFace.user.id).toBe(1);
      expect(byFace.user.location.id).toBe(3);
      await page.close();
    },
    FACE_TEST_TIMEOUT,
  );

  it(
    'refuses a different face and closes the dialog',
    async () => {
      const other = await openSecondCamera(stack, makeFaceVideo('second'));
      try {
        const page = await other.newPage();
        await recordToasts(page);
        await seedPage(page, stack, { config: settingsFor(3) });
        await page.goto(`${stack.pageUrl}/login`);
        await page.getByRole('button', { name: 'Login por Face ID' }).click();
        await page.getByTestId('face-capture').waitFor();
        await stack.screenshot(page, 'face-login-dialog');
        await page.getByTestId('face-capture').waitFor({ state: 'detached', timeout: FACE_TIMEOUT });
        expect(await shownToasts(page)).toEqual([expect.stringContaining(FAILED)]);
        expect(new URL(page.url()).pathname).toBe('/login');
        expect(await session(page)).toBeNull();
      } finally {
        await other.browser.close();
      }
    },
    FACE_TEST_TIMEOUT,
  );
});
