import fs from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { BUILD_DIR, UI_DIR } from './binaries';
import { settingsFor, startStack, TEST_USERS, type Stack } from './harness';

// The service key opens every read and both logins: it stays on the native side. After a
// sign-in, a save, failed saves, reads and logins, made by the page, the key is in no answer,
// no served asset, no page storage and no program output, nor in the service's request log.

let stack: Stack;

beforeAll(async () => {
  stack = await startStack();
});

afterAll(async () => {
  await stack?.stop();
});

// The key of this file's service, and the one the build was configured with (if any).
function secrets(): string[] {
  const cache = path.join(BUILD_DIR, 'CMakeCache.txt');
  const built = fs.existsSync(cache) ? /^STRAPI_API_KEY:STRING=(.*)$/m.exec(fs.readFileSync(cache, 'utf8'))?.[1] : '';
  return [stack.serviceKey, built ?? ''].filter((key) => key.length >= 8);
}

// A leak of the whole key or of its first half.
function expectNoKey(where: string, text: string) {
  for (const key of secrets()) {
    expect(text.includes(key), `${where} holds the service key`).toBe(false);
    expect(text.includes(key.slice(0, Math.ceil(key.length / 2))), `${where} holds part of the service key`).toBe(false);
  }
}

function distFiles(dir: string): string[] {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    return entry.isDirectory() ? distFiles(full) : [full];
  });
}

async function injectFailure(rule: { method: string; path: string; status: number }) {
  const response = await fetch(`${stack.serviceUrl}/__test/fail`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ ...rule, count: 1 }),
  });
  expect(response.ok).toBe(true);
}

describe('service key', () => {
  it('reaches no answer, page, served asset, program output or request log', async () => {
    const page = await stack.newPage();
    const authUser = (await stack.login(TEST_USERS.estoque)) as { jwt: string };
    await stack.seedStorage(page, { config: settingsFor(TEST_USERS.estoque.location), authUser });
    await page.goto(stack.pageUrl + '/');
    // The dashboard is drawn once the page has started and read what it shows.
    await page.getByRole('button', { name: 'Notificações' }).waitFor();

    // The page's own calls, each answer kept as the page received it.
    const call = (command: string, args: Record<string, unknown>) =>
      page.evaluate(
        async ({ command, args }) => {
          const response = await fetch('/ipc', {
            method: 'POST',
            headers: { 'Content-Type': 'application/json' },
            body: JSON.stringify({ command, args }),
          });
          return response.text();
        },
        { command, args },
      );
    const item = { entity: 'items', body: { name: 'Pinça de teste', barcode: '76656c6d1000aa01', description: 'x' } };
    const answers: { what: string; text: string }[] = [];
    const note = async (what: string, answer: Promise<string>) => answers.push({ what, text: await answer });

    await note('save', call('save', { input: item, token: authUser.jwt }));
    await injectFailure({ method: 'POST', path: '/api/items', status: 500 });
    await note('save answered 500', call('save', { input: item, token: authUser.jwt }));
    await note('save with a bad token', call('save', { input: item, token: 'not-a-token' }));
    await note('save of an unknown collection', call('save', { input: { entity: 'nothing-here', body: {} }, token: authUser.jwt }));
    await note('read', call('get', { input: { entity: 'kits' } }));
    await injectFailure({ method: 'GET', path: '/api/kits', status: 401 });
    await note('read refused', call('get', { input: { entity: 'kits' } }));
    await injectFailure({ method: 'GET', path: '/api/kits', status: 500 });
    await note('read answered 500', call('get', { input: { entity: 'kits' } }));
    await note('login with a wrong password', call('authenticate', { input: { ...TEST_USERS.estoque, password: 'errada' } }));

    // The calls did run: one save went through, the failures came back as failures.
    const parsed = answers.map(({ what, text }) => ({ what, answer: JSON.parse(text) as { ok: boolean } }));
    expect(parsed.map(({ what, answer }) => [what, answer.ok])).toEqual([
      ['save', true],
      ['save answered 500', false],
      ['save with a bad token', false],
      ['save of an unknown collection', false],
      ['read', true],
      ['read refused', false],
      ['read answered 500', false],
      ['login with a wrong password', false],
    ]);
    for (const { what, text } of answers) expectNoKey(`the answer to "${what}"`, text);

    const pageState = await page.evaluate(() =>
      JSON.stringify({
        html: document.documentElement.outerHTML,
        local: { ...localStorage },
        session: { ...sessionStorage },
        resources: performance.getEntriesByType('resource').map((entry) => entry.name),
      }),
    );
    expectNoKey('the page', pageState);

    // Every file of the built page, on disk and as the compiled asset table serves it.
    const dist = path.join(UI_DIR, 'dist');
    const files = distFiles(dist);
    expect(files.length).toBeGreaterThan(0);
    for (const file of files) {
      const name = path.relative(dist, file).split(path.sep).join('/');
      expectNoKey(`ui/dist/${name}`, fs.readFileSync(file).toString('latin1'));
      const served = await fetch(`${stack.pageUrl}/${name}`);
      expect(served.status, name).toBe(200);
      expectNoKey(`the served ${name}`, Buffer.from(await served.arrayBuffer()).toString('latin1'));
    }

    expectNoKey('the request log', JSON.stringify(await stack.backendRequests()));
    const outputs = stack.programOutputs();
    expect(outputs.map(({ name }) => name).sort()).toEqual(['devhost', 'kiosk-content-service']);
    for (const { name, output } of outputs) expectNoKey(`the output of ${name}`, output);
  });
});
