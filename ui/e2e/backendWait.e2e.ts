import net from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { STRAPI_URL, startStack, type Stack } from './harness';

const UNREACHABLE = 'Não foi possível conectar ao servidor';
const REFUSED = 'O servidor não aceitou a chave de serviço deste kelto';

let stack: Stack;

beforeAll(async () => {
  stack = await startStack({ serviceLate: true });
});
afterAll(async () => {
  await stack?.stop();
});

describe('a kiosk started before its content service', () => {
  it('says the server is out of reach, then opens the settings screen by itself once it answers', async () => {
    const page = await stack.newPage();
    await stack.seedStorage(page, {});
    await page.goto(stack.pageUrl + '/');
    const message = page.getByRole('alert');
    await message.getByText(UNREACHABLE).waitFor();
    expect(await message.textContent()).toContain(STRAPI_URL);
    await page.getByRole('button', { name: 'Tentar novamente' }).waitFor();
    await page.getByText(/Versão: \d+\.\d+\.\d+/).waitFor();
    // Nothing of the page's own screens is drawn behind the message.
    expect(await page.getByText('Câmera login').count()).toBe(0);
    await stack.screenshot(page, 'backend-unreachable');
    await page.evaluate(() => ((window as unknown as { sameLoad: boolean }).sameLoad = true));

    await stack.startService();
    await page.getByText('Câmera login').waitFor({ timeout: 40_000 });
    expect(new URL(page.url()).pathname).toBe('/create-config');
    expect(await message.count()).toBe(0);
    expect(await page.evaluate(() => (window as unknown as { sameLoad?: boolean }).sameLoad)).toBe(true);
    await page.close();
  });

  it('says the service key is refused, and still starts when the next read is accepted', async () => {
    await fetch(`${stack.serviceUrl}/__test/fail`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ method: 'GET', path: '/api/config', status: 401, count: 1 }),
    });
    const page = await stack.newPage();
    await stack.seedStorage(page, {});
    await page.goto(stack.pageUrl + '/');
    await page.getByRole('alert').getByText(REFUSED).waitFor();
    await stack.screenshot(page, 'backend-key-refused');
    await page.getByText('Câmera login').waitFor({ timeout: 20_000 });
    await page.close();
  });
});

describe('a kiosk whose content service accepts the connection and never answers', () => {
  let stalled: Stack;
  let listener: net.Server;
  const held: net.Socket[] = [];

  beforeAll(async () => {
    stalled = await startStack({ serviceLate: true, backendStallSeconds: 3 });
    listener = net.createServer((socket) => void held.push(socket));
    await new Promise<void>((resolve) => listener.listen(Number(new URL(stalled.serviceUrl).port), '127.0.0.1', resolve));
  });
  afterAll(async () => {
    for (const socket of held) socket.destroy();
    await new Promise((resolve) => listener?.close(resolve));
    await stalled?.stop();
  });

  it('fails the read after the stall time, and the start-up gate says the server is out of reach', async () => {
    const read = await stalled.invoke('get', { input: { entity: 'config' } });
    expect(read.ok).toBe(false);
    expect(String(read.error)).toMatch(/^error sending request: /);

    const page = await stalled.newPage();
    await stalled.seedStorage(page, {});
    await page.goto(stalled.pageUrl + '/');
    const message = page.getByRole('alert');
    await message.getByText(UNREACHABLE).waitFor();
    expect(await message.textContent()).toContain(STRAPI_URL);
    await page.getByRole('button', { name: 'Tentar novamente' }).waitFor();
    expect(held.length).toBeGreaterThan(0);
    await page.close();
  });
});
