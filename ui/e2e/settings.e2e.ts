import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { STRAPI_URL, startStack, type Stack } from './harness';
import { makeFaceVideo } from './fixtures/signin/fakeCamera';

let stack: Stack;

beforeAll(async () => {
  stack = await startStack({ fakeCamera: makeFaceVideo('first') });
});
afterAll(async () => {
  await stack?.stop();
});

const storedSettings = (page: Page) => page.evaluate(() => JSON.parse(localStorage.getItem('config') ?? 'null'));

async function chooseProfile(page: Page, name: string) {
  await page.getByRole('combobox').click();
  await page.getByRole('option', { name }).click();
}

describe('first start', () => {
  it('goes to /create-config, enforces the minimums, stores the settings and lands on /login', async () => {
    const page = await stack.newPage();
    await stack.seedStorage(page, {});
    await page.goto(stack.pageUrl + '/');
    await page.waitForURL((url) => url.pathname === '/create-config');
    await page.getByText('Câmera login').waitFor();
    // The form takes the first camera once the camera list has arrived: its preview starts then.
    await page.getByTestId('preview-login_camera').locator('video').waitFor();
    expect(await page.getByPlaceholder('Informe o endereço do servidor').inputValue()).toBe(STRAPI_URL);
    const save = page.getByRole('button', { name: 'Salvar' });
    expect(await save.isDisabled()).toBe(true);

    // A LITE kiosk is offered only the places without a scale.
    await chooseProfile(page, 'Área Limpa Norte');
    await page.getByPlaceholder('Informe o intervalo de notificação em segundos').fill('1');
    await save.click();
    await page.getByText('O valor mínimo é 5 minutos').waitFor();
    await page.getByText('O valor mínimo é 2 segundos').waitFor();
    await stack.screenshot(page, 'settings-minimums');
    expect(await storedSettings(page)).toBeNull();

    await page.getByPlaceholder('Informe a inatividade em minutos para logout').fill('5');
    await page.getByPlaceholder('Informe o intervalo de notificação em segundos').fill('2');
    await page.getByPlaceholder('Informe o diretório de arquivos do termômetro').fill('/var/lib/termometro');
    // Saving loads the page anew at /login: read it once that document has loaded.
    const reloaded = page.waitForEvent('load');
    await save.click();
    await reloaded;
    expect(new URL(page.url()).pathname).toBe('/login');
    await page.getByPlaceholder('Insira seu usuário').waitFor();
    const stored = await storedSettings(page);
    expect(stored).toEqual({
      kelto_type: 'LITE',
      balance_camera: '',
      login_camera: expect.stringMatching(/.+/),
      location: '4',
      department: '1',
      qrcode_check: '',
      server_address: STRAPI_URL,
      inactivity_minutes: 5,
      notification_seconds: 2,
      thermometer_dir_path: '/var/lib/termometro',
    });
    await page.close();
  });
});

describe('editing', () => {
  it('offers the scale places and a sensor camera for FULL, and saves the new type', async () => {
    const page = await stack.newPage();
    await stack.seedStorage(page, {
      config: {
        kelto_type: 'LITE',
        balance_camera: '',
        login_camera: '',
        location: '4',
        department: '1',
        qrcode_check: '',
        server_address: STRAPI_URL,
        inactivity_minutes: 10,
        notification_seconds: 5,
        thermometer_dir_path: '',
      },
    });
    await page.goto(stack.pageUrl + '/edit-config');
    await page.getByRole('combobox').getByText('Área Limpa Norte').waitFor();
    await page.getByText('KELTO FULL').click();
    await page.getByText('Câmera sensor').waitFor();
    await page.getByPlaceholder('Checagem do sensor').waitFor();
    await page.getByRole('combobox').getByText('Selecione o perfil deste kelto').waitFor();
    await chooseProfile(page, 'Stock');
    await stack.screenshot(page, 'settings-full');
    const reloaded = page.waitForEvent('load');
    await page.getByRole('button', { name: 'Salvar' }).click();
    await reloaded;
    expect(new URL(page.url()).pathname).toBe('/login');
    expect(await storedSettings(page)).toMatchObject({ kelto_type: 'FULL', location: '3', department: '3', balance_check: '' });
    await page.close();
  });
});
