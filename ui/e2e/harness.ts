import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium, type BrowserContext, type Page } from 'playwright-core';
import { binaryPath, missingBinaries, UI_DIR, type BinaryName } from './binaries';
import { freePort, runProgram, startProgram, type Running } from './processes';
import { lockPort } from './portLock';

export { binaryPath, BUILD_DIR } from './binaries';

// The page carries its backend address from the build; media addresses only work when
// the content service listens exactly there.
export const STRAPI_URL = (process.env.VITE_STRAPI_URL || process.env.STRAPI_URL || 'http://127.0.0.1:1337').replace(/\/+$/, '');

export const SCREENSHOT_DIR = path.join(UI_DIR, 'test-results', 'screens');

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
  // A scale simulator on a pseudo-terminal behind the real serial layer; `weight` is the gross weight at start.
  scale?: { weight?: number };
};

export type BackendRequest = { method: string; path: string; query: string; auth: string };

export type Stack = {
  pageUrl: string;
  serviceUrl: string;
  tempDir: string;
  thermometerDir?: string;
  context: BrowserContext;
  newPage: () => Promise<Page>;
  seedStorage: (page: Page, values: { config?: KioskSettingsSeed; authUser?: unknown }) => Promise<void>;
  login: (user: { identifier: string; password: string; location: number }) => Promise<unknown>;
  invoke: (command: string, args?: Record<string, unknown>) => Promise<{ ok: boolean; value?: unknown; error?: unknown }>;
  backendRequests: () => Promise<BackendRequest[]>;
  clearBackendRequests: () => Promise<void>;
  screenshot: (page: Page, name: string) => Promise<string>;
  startService: () => Promise<void>;
  // Puts a gross weight on the simulated scale (needs the `scale` option).
  setScaleWeight: (gross: number) => void;
  stop: () => Promise<void>;
};

function requireBinaries(names: BinaryName[]) {
  const missing = missingBinaries(names);
  if (missing.length > 0) throw new Error(`missing built programs: ${missing.join(', ')} (set KIOSK_BUILD_DIR)`);
}

export async function startStack(options: StackOptions = {}): Promise<Stack> {
  requireBinaries([
    'devhost',
    'contentService',
    ...(options.thermometer ? (['thermoSim'] as const) : []),
    ...(options.scale ? (['scaleSim'] as const) : []),
  ]);
  const service = new URL(STRAPI_URL);
  const unlock = await lockPort(service.port || '80');
  const tempDir = fs.mkdtempSync(path.join(os.tmpdir(), 'kiosk-e2e-'));
  const running: Running[] = [];
  let context: BrowserContext | undefined;

  const stop = async () => {
    await context?.close().catch(() => undefined);
    for (const program of running.reverse()) await program.stop();
    fs.rmSync(tempDir, { recursive: true, force: true });
    unlock();
  };

  try {
    const serviceKey = crypto.randomBytes(24).toString('hex');
    const keyFile = path.join(tempDir, 'service-key');
    fs.writeFileSync(keyFile, serviceKey, { mode: 0o600 });

    const startService = async () => {
      const content = await startProgram(
        binaryPath('contentService'),
        [
          '--host', service.hostname,
          '--port', service.port || '80',
          '--db', path.join(tempDir, 'content.db'),
          '--media-dir', path.join(tempDir, 'media'),
          '--seed', options.seed ?? 'test',
          '--test-hooks',
        ],
        /kiosk-content-service listening on (http:\/\/\S+)/,
        { env: { CONTENT_SERVICE_KEY: serviceKey, CONTENT_JWT_SECRET: crypto.randomBytes(24).toString('hex') } },
      );
      running.push(content);
    };
    if (!options.serviceLate) await startService();
    const serviceUrl = STRAPI_URL;

    let thermometerDir: string | undefined;
    if (options.thermometer) {
      thermometerDir = path.join(tempDir, 'thermometer');
      const result = await runProgram(binaryPath('thermoSim'), [
        '--dir', thermometerDir, '--count', String(options.thermometer.lines), '--interval', '0',
      ]);
      if (result.code !== 0) throw new Error(`thermo-sim failed: ${result.output}`);
    }

    const scaleControl = path.join(tempDir, 'scale-weight');
    const scaleLink = path.join(tempDir, 'scale-tty');
    const setScaleWeight = (gross: number) => {
      // Replaced by a rename, so the simulator never reads a half-written file.
      fs.writeFileSync(`${scaleControl}.next`, String(gross));
      fs.renameSync(`${scaleControl}.next`, scaleControl);
    };
    if (options.scale) {
      setScaleWeight(options.scale.weight ?? 0);
      const scale = await startProgram(
        binaryPath('scaleSim'),
        ['--link', scaleLink, '--control', scaleControl],
        /scale-sim ready on/,
      );
      running.push(scale);
    }

    const devhostPort = await freePort();
    const devhost = await startProgram(
      binaryPath('devhost'),
      [
        '--port', String(devhostPort), '--backend', serviceUrl, '--service-key-file', keyFile, '--env', 'development',
        ...(options.scale ? ['--scale-port', scaleLink] : []),
      ],
      /devhost listening on (http:\/\/\S+)/,
    );
    running.push(devhost);
    const pageUrl = devhost.match[1]!.replace(/\/+$/, '');

    const camera = options.fakeCamera
      ? ['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream', `--use-file-for-fake-video-capture=${options.fakeCamera}`]
      : [];
    context = await chromium.launchPersistentContext(path.join(tempDir, 'chromium'), {
      executablePath: '/usr/bin/chromium',
      headless: true,
      viewport: { width: 1280, height: 800 },
      args: [
        '--headless',
        '--no-sandbox',
        '--disable-gpu',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--no-first-run',
        ...camera,
      ],
    });
    const browser = context;
    // A blank page on the kiosk's origin, to write local storage before the app starts.
    await browser.route(`${pageUrl}/__seed`, (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>seed</title>' }));

    const invoke = async (command: string, args: Record<string, unknown> = {}) => {
      const response = await fetch(`${pageUrl}/ipc`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ command, args }),
      });
      return (await response.json()) as { ok: boolean; value?: unknown; error?: unknown };
    };

    return {
      pageUrl,
      serviceUrl,
      tempDir,
      thermometerDir,
      context: browser,
      newPage: () => browser.newPage(),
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
      async backendRequests() {
        const response = await fetch(`${serviceUrl}/__test/requests`);
        return ((await response.json()) as { data: BackendRequest[] }).data;
      },
      async clearBackendRequests() {
        await fetch(`${serviceUrl}/__test/requests`, { method: 'DELETE' });
      },
      async screenshot(page, name) {
        fs.mkdirSync(SCREENSHOT_DIR, { recursive: true });
        const file = path.join(SCREENSHOT_DIR, `${name}.png`);
        await page.screenshot({ path: file });
        return file;
      },
      startService,
      setScaleWeight(gross) {
        if (!options.scale) throw new Error('the stack was started without a scale');
        setScaleWeight(gross);
      },
      stop,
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
