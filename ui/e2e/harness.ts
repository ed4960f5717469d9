// Browser tests run the real programs: Chromium -> devhost (the page and the native command
// layer) -> kiosk-content-service. How to write a test file:
//
//   let stack: Stack;
//   beforeAll(async () => { stack = await startStack({ seed: 'test' }); });
//   afterAll(async () => { await stack?.stop(); });
//   it('...', async () => {
//     const page = await openSignedIn(stack, TEST_USERS.estoque, '/stock/kits');
//     ...
//   });
//
// - One stack per FILE: its own content service (on a free port), devhost and Chromium. Files
//   run in parallel, one per worker, so never reach for a fixed port or a file outside tempDir.
// - Each test gets a fresh browser context (clean local storage, IndexedDB and camera grants):
//   every `stack.newPage()` within one test shares that test's context. A page opened in
//   beforeAll belongs to a file-wide context that lives until `stop()`.
// - The page's built-in backend address (STRAPI_URL) is mapped, in every context, to this file's
//   content service, so media addresses the page shows still start with STRAPI_URL.
// - Records are shared by the tests of a file. A test that changes records the next ones read
//   calls `await stack.reset()` first (or in beforeEach): it re-seeds and clears the request log.
// - Other browsers (a second fake camera) go through `stack.prepareContext(context)`.
// - KIOSK_E2E_RECORD=<folder> records what each stack's content service is asked and answers
//   (trafficRecorder.ts; bench/backend/record-traffic makes the backend's replay fixture with it).
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { expect } from 'vitest';
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { binaryPath, BUILD_DIR, missingBinaries, UI_DIR, type BinaryName } from './binaries';
import { freePort, runProgram, startProgram, type Running } from './processes';
import { RECORD_DIR, startRecorder, type TrafficRecorder } from './trafficRecorder';
import { claimComPort, ON_WINDOWS_HOST, underWine, windowsPath, type ComPort } from './windowsHost';

export { binaryPath, BUILD_DIR } from './binaries';

// The page carries its backend address from the build (the same environment as the native
// build's); each context maps it to the file's service.
export const STRAPI_URL = (
  process.env.VITE_STRAPI_URL ||
  process.env.STRAPI_URL ||
  builtBackendAddress() ||
  'http://127.0.0.1:1337'
).replace(/\/+$/, '');

function builtBackendAddress(): string | undefined {
  try {
    return fs
      .readFileSync(path.join(BUILD_DIR, 'CMakeCache.txt'), 'utf8')
      .match(/^STRAPI_URL:STRING=(.+)$/m)?.[1]
      ?.trim();
  } catch {
    return undefined;
  }
}

export const SCREENSHOT_DIR = path.join(UI_DIR, 'test-results', 'screens');
// Screenshots are for people to look at: taken on a developer's run, left out on CI where nobody
// does (KIOSK_SCREENSHOTS=1 or 0 decides either way).
export const SCREENSHOTS_ON = process.env.KIOSK_SCREENSHOTS ? process.env.KIOSK_SCREENSHOTS !== '0' : !process.env.CI;

export type KioskSettingsSeed = Record<string, unknown>;

export const TEST_USERS = {
  // Stock role: always connected.
  estoque: { identifier: 'estoque', password: 'estoque-senha', location: 3 },
  // Surgery-room role: logged out when idle.
  sala: { identifier: 'sala', password: 'sala-senha', location: 5 },
} as const;

export function settingsFor(location: number, extra: KioskSettingsSeed = {}): KioskSettingsSeed {
  return {
    kelto_type: 'LITE',
    balance_camera: '',
    login_camera: '',
    department: '',
    location: String(location),
    qrcode_check: '',
    server_address: STRAPI_URL,
    inactivity_minutes: 10,
    notification_seconds: 5,
    thermometer_dir_path: '',
    ...extra,
  };
}

export type StackOptions = {
  thermometer?: { lines: number } | false;
  fakeCamera?: string;
  seed?: string;
  // The content service is left for the test to start (`startService`), as on a kiosk
  // powered on before its network.
  serviceLate?: boolean;
  // How long devhost's backend requests may go without a byte before they fail (the product's
  // own limit when absent).
  backendStallSeconds?: number;
  // A scale simulator on a pseudo-terminal behind the real serial layer; `weight` is the gross weight at start.
  scale?: { weight?: number };
  // The browser's time zone (an IANA name) in every context; the machine's own when absent.
  timezoneId?: string;
  // More command-line switches for the browser (e.g. `--host-resolver-rules`).
  browserArgs?: string[];
};

// `data`: a write's data object, as the content service read it.
export type BackendRequest = { method: string; path: string; query: string; auth: string; data?: Record<string, unknown> };

export type Stack = {
  pageUrl: string;
  serviceUrl: string;
  tempDir: string;
  // The thermometer simulator's folder as devhost opens it (a Z: path under Wine): the setting to give the page.
  thermometerDir?: string;
  browser: Browser;
  // The file-wide context: pages opened outside a test (beforeAll) live here.
  context: BrowserContext;
  newPage: () => Promise<Page>;
  prepareContext: (context: BrowserContext) => Promise<void>;
  seedStorage: (page: Page, values: { config?: KioskSettingsSeed; authUser?: unknown }) => Promise<void>;
  login: (user: { identifier: string; password: string; location: number }) => Promise<unknown>;
  invoke: (command: string, args?: Record<string, unknown>) => Promise<{ ok: boolean; value?: unknown; error?: unknown }>;
  reset: () => Promise<void>;
  backendRequests: () => Promise<BackendRequest[]>;
  clearBackendRequests: () => Promise<void>;
  screenshot: (page: Page, name: string) => Promise<string>;
  // Starts the content service: a late one (`serviceLate`), or one stopped by `stopService`, on its
  // first address and with its records as they were. Nothing when it runs.
  startService: () => Promise<void>;
  // Stops the content service, as when the network goes down; devhost and the page stay up.
  stopService: () => Promise<void>;
  // Holds the content service still (SIGSTOP), as a service that hangs: its connections are taken
  // and never answered. `false` lets it go on.
  holdService: (held: boolean) => void;
  // Puts a gross weight on the simulated scale (needs the `scale` option).
  setScaleWeight: (gross: number) => void;
  // Unplugs the simulated scale (its port goes away, so scale commands fail) and plugs it in again.
  // `simulatorArgs` go to scale-sim after the port and control options (`--silent`, `--malformed`...).
  stopScale: () => Promise<void>;
  startScale: (simulatorArgs?: string[]) => Promise<void>;
  stop: () => Promise<void>;
  // The key this file's content service accepts, and what each program printed so far.
  serviceKey: string;
  programOutputs: () => { name: string; output: string }[];
};

// The headless shell has none of the full browser's own interface: the full browser opens its
// address bar's popup page beside every window, a second renderer that costs more processor than
// the kiosk page itself.
export const CHROMIUM_PATH = '/usr/bin/chromium-headless-shell';

export const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

export const VIEWPORT = { width: 1280, height: 800 };

function requireBinaries(names: BinaryName[]) {
  const missing = missingBinaries(names);
  if (missing.length > 0) throw new Error(`missing built programs: ${missing.join(', ')} (set KIOSK_BUILD_DIR)`);
}

// scripts/test sums these up: the time the suite spends on its programs rather than in the page.
function noteTime(kind: 'stack-start' | 'stack-stop' | 'context', since: number) {
  const file = process.env.KIOSK_E2E_TIMINGS;
  if (file) fs.appendFileSync(file, JSON.stringify({ kind, ms: performance.now() - since }) + '\n');
}

// The test now running, by file and name; '' outside a test.
function currentTestKey(): string {
  const state = expect.getState();
  return state.currentTestName ? `${state.testPath ?? ''}\u0000${state.currentTestName}` : '';
}

// Stacks started so far by each file, to name their recordings.
const stacksOfFile = new Map<string, number>();

function recordingName(): string {
  const file = path.basename(expect.getState().testPath ?? 'unknown');
  const count = (stacksOfFile.get(file) ?? 0) + 1;
  stacksOfFile.set(file, count);
  return count === 1 ? file : `${file}#${count}`;
}

export async function startStack(options: StackOptions = {}): Promise<Stack> {
  requireBinaries([
    'devhost',
    'contentService',
    ...(options.thermometer ? (['thermoSim'] as const) : []),
    ...(options.scale ? (['scaleSim'] as const) : []),
  ]);
  const starting = performance.now();
  const tempDir = fs.mkdtempSync(path.join(os.tmpdir(), 'kiosk-e2e-'));
  const running: Running[] = [];
  // Every program started, kept after it stops, so its output can be read at the end.
  const started: { name: string; program: Running }[] = [];
  let browser: Browser | undefined;
  // Under Wine the scale is reached as a COM port of the session's prefix, held for the stack's
  // life: devhost keeps its name across unplugging and plugging in the scale.
  let comPort: ComPort | undefined;
  let recorder: TrafficRecorder | undefined;

  const stop = async () => {
    const stopping = performance.now();
    await launching.catch(() => undefined);
    await browser?.close().catch(() => undefined);
    for (const program of running.reverse()) await program.stop();
    await recorder?.close();
    comPort?.release();
    fs.rmSync(tempDir, { recursive: true, force: true });
    noteTime('stack-stop', stopping);
  };

  // The browser starts while the programs do; it is awaited once they listen.
  const camera = options.fakeCamera
    ? ['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream', `--use-file-for-fake-video-capture=${options.fakeCamera}`]
    : [];
  const launching = chromium.launch({
    executablePath: CHROMIUM_PATH,
    headless: true,
    args: [...CHROMIUM_ARGS, ...camera, ...(options.browserArgs ?? [])],
  });
  launching.then(
    (launched) => (browser = launched),
    () => undefined,
  );

  try {
    const serviceKey = crypto.randomBytes(24).toString('hex');
    const keyFile = path.join(tempDir, 'service-key');
    fs.writeFileSync(keyFile, serviceKey, { mode: 0o600 });
    // Kept across a restart of the service, so sign-ins made before it stay valid.
    const jwtSecret = crypto.randomBytes(24).toString('hex');

    // A service started late needs its address before it runs: devhost is told it at start.
    let servicePort = options.serviceLate ? await freePort() : 0;
    if (RECORD_DIR) {
      // The recorder takes the service's address; the service listens where the OS puts it.
      const name = recordingName();
      const seed = options.seed ?? 'test';
      recorder = startRecorder({ port: await freePort(), file: path.join(RECORD_DIR, `${name}.jsonl`), name, seed, serviceKey, jwtSecret });
    }
    let serviceProgram: Running | undefined;
    const startService = async () => {
      const content = await startProgram(
        binaryPath('contentService'),
        [
          '--host',
          '127.0.0.1',
          '--port',
          String(recorder ? 0 : servicePort),
          '--db',
          path.join(tempDir, 'content.db'),
          '--media-dir',
          path.join(tempDir, 'media'),
          '--seed',
          options.seed ?? 'test',
          '--test-hooks',
        ],
        /kiosk-content-service listening on (http:\/\/\S+)/,
        { env: { CONTENT_SERVICE_KEY: serviceKey, CONTENT_JWT_SECRET: jwtSecret } },
      );
      running.push(content);
      started.push({ name: 'kiosk-content-service', program: content });
      serviceProgram = content;
      const address = content.match[1].replace(/\/+$/, '');
      if (recorder) {
        await recorder.open(Number(new URL(address).port));
        return `http://127.0.0.1:${recorder.port}`;
      }
      servicePort = Number(new URL(address).port);
      return address;
    };
    const lateAddress = `http://127.0.0.1:${recorder?.port ?? servicePort}`;
    const serviceUrl = options.serviceLate ? lateAddress : await startService();
    const stopService = async () => {
      if (!serviceProgram) return;
      const program = serviceProgram;
      serviceProgram = undefined;
      running.splice(running.indexOf(program), 1);
      await recorder?.pause();
      await program.stop();
    };

    let thermometerDir: string | undefined;
    if (options.thermometer) {
      thermometerDir = path.join(tempDir, 'thermometer');
      const result = await runProgram(binaryPath('thermoSim'), [
        '--dir',
        thermometerDir,
        '--count',
        String(options.thermometer.lines),
        '--interval',
        '0',
      ]);
      if (result.code !== 0) throw new Error(`thermo-sim failed: ${result.output}`);
    }

    // A path as devhost opens it: the Windows program sees the Linux root as drive Z:.
    const devhostPath = ON_WINDOWS_HOST ? windowsPath : (file: string) => file;

    const scaleControl = path.join(tempDir, 'scale-weight');
    const scaleLink = path.join(tempDir, 'scale-tty');
    const setScaleWeight = (gross: number) => {
      // Replaced by a rename, so the simulator never reads a half-written file.
      fs.writeFileSync(`${scaleControl}.next`, String(gross));
      fs.renameSync(`${scaleControl}.next`, scaleControl);
    };
    let scaleProgram: Running | undefined;
    const startScale = async (simulatorArgs: string[] = []) => {
      if (scaleProgram || !options.scale) return;
      scaleProgram = await startProgram(
        binaryPath('scaleSim'),
        ['--link', scaleLink, '--control', scaleControl, ...simulatorArgs],
        /scale-sim ready on/,
      );
      running.push(scaleProgram);
      comPort?.attach(scaleLink);
    };
    const stopScale = async () => {
      if (!scaleProgram) return;
      const program = scaleProgram;
      scaleProgram = undefined;
      running.splice(running.indexOf(program), 1);
      // The port goes first, so nothing opens it while its terminal closes.
      comPort?.detach();
      await program.stop();
    };
    if (options.scale) {
      if (ON_WINDOWS_HOST) comPort = claimComPort();
      setScaleWeight(options.scale.weight ?? 0);
      await startScale();
    }

    const devhostArgs = [
      '--port',
      '0',
      '--backend',
      serviceUrl,
      '--service-key-file',
      devhostPath(keyFile),
      '--env',
      'development',
      ...(options.scale ? ['--scale-port', comPort?.name ?? scaleLink] : []),
      ...(options.backendStallSeconds ? ['--backend-stall-seconds', String(options.backendStallSeconds)] : []),
    ];
    const devhostCommand = ON_WINDOWS_HOST
      ? underWine(binaryPath('devhost'), devhostArgs)
      : { file: binaryPath('devhost'), args: devhostArgs };
    const devhost = await startProgram(devhostCommand.file, devhostCommand.args, /devhost listening on (http:\/\/\S+)/);
    running.push(devhost);
    started.push({ name: 'devhost', program: devhost });
    const pageUrl = devhost.match[1].replace(/\/+$/, '');

    const launched = await launching;
    browser = launched;

    const prepareContext = async (context: BrowserContext) => {
      // A blank page on the kiosk's origin, to write local storage before the app starts.
      await context.route(`${pageUrl}/__seed`, (route) =>
        route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>seed</title>' }),
      );
      // Media load straight from the page's built-in backend address: send them to this file's service.
      await context.route(
        (url) => url.origin === new URL(STRAPI_URL).origin,
        (route) => {
          const url = new URL(route.request().url());
          return route.continue({ url: serviceUrl + url.pathname + url.search });
        },
      );
    };
    const freshContext = async () => {
      const creating = performance.now();
      const context = await launched.newContext({ viewport: VIEWPORT, ...(options.timezoneId ? { timezoneId: options.timezoneId } : {}) });
      await prepareContext(context);
      noteTime('context', creating);
      return context;
    };

    const fileContext = await freshContext();
    const testContexts = new Map<string, Promise<BrowserContext>>();
    const contextForNow = () => {
      const key = currentTestKey();
      if (!key) return Promise.resolve(fileContext);
      let context = testContexts.get(key);
      if (!context) {
        context = freshContext();
        testContexts.set(key, context);
      }
      return context;
    };

    const invoke = async (command: string, args: Record<string, unknown> = {}) => {
      const response = await fetch(`${pageUrl}/ipc`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ command, args }),
      });
      return (await response.json()) as { ok: boolean; value?: unknown; error?: unknown };
    };

    noteTime('stack-start', starting);
    return {
      pageUrl,
      serviceUrl,
      tempDir,
      thermometerDir: thermometerDir && devhostPath(thermometerDir),
      browser: launched,
      context: fileContext,
      newPage: async () => (await contextForNow()).newPage(),
      prepareContext,
      async seedStorage(page, values) {
        await page.goto(`${pageUrl}/__seed`);
        await page.evaluate((entries) => {
          localStorage.clear();
          for (const [key, value] of Object.entries(entries)) {
            if (value !== undefined) localStorage.setItem(key, JSON.stringify(value));
          }
        }, values);
      },
      async login(user) {
        const answer = await invoke('authenticate', {
          input: { identifier: user.identifier, password: user.password, location: user.location },
        });
        if (!answer.ok) throw new Error(`login of ${user.identifier} failed: ${JSON.stringify(answer.error)}`);
        return answer.value;
      },
      invoke,
      async reset() {
        const response = await fetch(`${serviceUrl}/__test/reset`, { method: 'POST' });
        if (!response.ok) throw new Error(`reset failed: ${response.status} ${await response.text()}`);
      },
      async backendRequests() {
        const response = await fetch(`${serviceUrl}/__test/requests`);
        return ((await response.json()) as { data: BackendRequest[] }).data;
      },
      async clearBackendRequests() {
        await fetch(`${serviceUrl}/__test/requests`, { method: 'DELETE' });
      },
      async screenshot(page, name) {
        const file = path.join(SCREENSHOT_DIR, `${name}.png`);
        if (!SCREENSHOTS_ON) return file;
        fs.mkdirSync(SCREENSHOT_DIR, { recursive: true });
        await page.screenshot({ path: file });
        return file;
      },
      async startService() {
        if (!serviceProgram) await startService();
      },
      stopService,
      holdService(held) {
        serviceProgram?.child.kill(held ? 'SIGSTOP' : 'SIGCONT');
      },
      setScaleWeight(gross) {
        if (!options.scale) throw new Error('the stack was started without a scale');
        setScaleWeight(gross);
      },
      stopScale,
      startScale,
      stop,
      serviceKey,
      programOutputs: () => started.map(({ name, program }) => ({ name, output: program.output() })),
    };
  } catch (error) {
    await stop();
    throw error;
  }
}

// Opens a signed-in kiosk at a path: settings for the user's location and a real login answer.
export async function openSignedIn(
  stack: Stack,
  user: { identifier: string; password: string; location: number },
  pathName: string,
  extraSettings: KioskSettingsSeed = {},
): Promise<Page> {
  const page = await stack.newPage();
  const authUser = await stack.login(user);
  await stack.seedStorage(page, { config: settingsFor(user.location, extraSettings), authUser });
  await page.goto(stack.pageUrl + pathName);
  return page;
}
