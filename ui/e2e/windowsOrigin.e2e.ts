import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import type { AddressInfo } from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { startStack, STRAPI_URL, type Stack } from './harness';
import { UI_DIR } from './binaries';
import { scanCode } from './fixtures/codeReader';

// The page as the Windows window shows it: under the window's own scheme and host (a loopback
// server of the test's, on a port of its own, stands in for the program that answers every request
// of that origin), with the content service at a plain-http name that is not loopback, as a
// hospital's server is. The names are mapped to loopback inside the browser; no byte leaves the
// machine.

// The origin comes from the shell's own constant, so this follows what the Windows window serves.
function windowsPageOrigin(): string {
  const header = fs.readFileSync(path.join(UI_DIR, '..', 'src', 'platform', 'webview', 'app_origin.hpp'), 'utf8');
  const origin = header.match(/#ifdef _WIN32[\s\S]*?app_origin = "([^"]+)";/)?.[1];
  if (!origin) throw new Error("the Windows window's origin is not in app_origin.hpp");
  return origin;
}

const PAGE_ORIGIN = new URL(windowsPageOrigin());
const BACKEND_NAME = 'backend.test';
const DEMO_ESTOQUE = { identifier: 'estoque', password: 'demo-estoque', location: 3 };
const KIT_LAPAROSCOPIA = '76656c6d00000001';

let stack: Stack;
let backendBase: string;
let pageOrigin: string;
let windowHost: http.Server;

// The window's side: every request of its origin answered from devhost, as the Windows host
// answers it from its asset table and its command layer. The page's built-in backend address
// becomes the network name in its scripts (a build for a hospital carries its server's name there).
async function answerAsTheWindow(request: http.IncomingMessage, response: http.ServerResponse) {
  const chunks: Buffer[] = [];
  for await (const chunk of request) chunks.push(chunk as Buffer);
  const path = request.url ?? '/';
  // A blank page of the origin, to write its storage before the page starts.
  if (path === '/__seed') return response.writeHead(200, { 'Content-Type': 'text/html' }).end('<!doctype html><title>seed</title>');
  const answer = await fetch(stack.pageUrl + path, {
    method: request.method,
    headers: request.headers['content-type'] ? { 'Content-Type': request.headers['content-type'] } : {},
    body: chunks.length > 0 ? Buffer.concat(chunks) : undefined,
  });
  const type = answer.headers.get('content-type') ?? 'application/octet-stream';
  let body = Buffer.from(await answer.arrayBuffer());
  if (type.includes('javascript')) body = Buffer.from(body.toString('utf8').replaceAll(STRAPI_URL, backendBase));
  response.writeHead(answer.status, { 'Content-Type': type }).end(body);
}

// An https origin needs a certificate: a throw-away one, which the browser is told to accept.
function windowServer(): http.Server {
  const handler = (request: http.IncomingMessage, response: http.ServerResponse) => {
    answerAsTheWindow(request, response).catch(() => response.writeHead(502).end());
  };
  if (PAGE_ORIGIN.protocol !== 'https:') return http.createServer(handler);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'window-origin-'));
  execFileSync(
    'openssl',
    [
      'req',
      '-x509',
      '-newkey',
      'rsa:2048',
      '-nodes',
      '-days',
      '1',
      '-subj',
      `/CN=${PAGE_ORIGIN.hostname}`,
      '-keyout',
      path.join(dir, 'key.pem'),
      '-out',
      path.join(dir, 'cert.pem'),
    ],
    { stdio: 'ignore' },
  );
  const tls = { key: fs.readFileSync(path.join(dir, 'key.pem')), cert: fs.readFileSync(path.join(dir, 'cert.pem')) };
  fs.rmSync(dir, { recursive: true, force: true });
  return https.createServer(tls, handler);
}

beforeAll(async () => {
  stack = await startStack({
    seed: 'demo',
    browserArgs: [
      `--host-resolver-rules=MAP ${PAGE_ORIGIN.hostname} 127.0.0.1, MAP ${BACKEND_NAME} 127.0.0.1`,
      ...(PAGE_ORIGIN.protocol === 'https:' ? ['--ignore-certificate-errors'] : []),
    ],
  });
  backendBase = `http://${BACKEND_NAME}:${new URL(stack.serviceUrl).port}`;
  windowHost = windowServer();
  await new Promise<void>((resolve) => windowHost.listen(0, '127.0.0.1', resolve));
  pageOrigin = `${PAGE_ORIGIN.protocol}//${PAGE_ORIGIN.hostname}:${(windowHost.address() as AddressInfo).port}`;
});
afterAll(async () => {
  windowHost?.closeAllConnections();
  await new Promise((resolve) => (windowHost ? windowHost.close(resolve) : resolve(undefined)));
  await stack?.stop();
});

async function openSignedIn(pathName: string): Promise<Page> {
  const authUser = await stack.login(DEMO_ESTOQUE);
  const page = await stack.newPage();
  await page.goto(`${pageOrigin}/__seed`);
  await page.evaluate(
    ({ config, user }) => {
      localStorage.clear();
      localStorage.setItem('config', JSON.stringify(config));
      localStorage.setItem('authUser', JSON.stringify(user));
    },
    {
      config: {
        kelto_type: 'FULL',
        balance_camera: '',
        login_camera: '',
        department: '',
        location: String(DEMO_ESTOQUE.location),
        qrcode_check: '',
        server_address: backendBase,
        inactivity_minutes: 10,
        notification_seconds: 5,
        thermometer_dir_path: '',
      },
      user: authUser,
    },
  );
  await page.goto(pageOrigin + pathName);
  return page;
}

// The photo comes from the content service's network name and has been drawn.
async function expectLoadedFromTheService(photo: Locator) {
  await photo.waitFor();
  expect(await photo.getAttribute('src')).toMatch(new RegExp(`^${backendBase}/uploads/`));
  await expect.poll(() => photo.evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth)).toBeGreaterThan(0);
}

describe("the Windows window's origin with the content service on another machine", () => {
  it("shows the signed-in user's photo in the header, in a secure context (the camera and the storage stay the page's)", async () => {
    const page = await openSignedIn('/');
    await page.getByRole('heading', { name: 'Dashboard' }).waitFor();
    expect(await page.evaluate(() => window.isSecureContext)).toBe(true);
    await expectLoadedFromTheService(page.locator('header img[alt="Logo"]').nth(1));
    await page.close();
  });

  it("shows a kit's photo in the kit list", async () => {
    const page = await openSignedIn('/stock/kits');
    await expectLoadedFromTheService(page.getByRole('article').first().locator('img').first());
    await page.close();
  });

  it("shows a kit item's photo on its card", async () => {
    const page = await openSignedIn('/consultation');
    await page.getByRole('heading', { name: 'Leitura do QR Code' }).waitFor();
    await scanCode(page, KIT_LAPAROSCOPIA);
    const cards = page.locator('[data-testid="kit-items"] .p-carousel-item img');
    await cards.first().waitFor();
    await expectLoadedFromTheService(cards.and(page.locator(`img[src^="${backendBase}/uploads/"]`)).first());
    await page.close();
  });
});
