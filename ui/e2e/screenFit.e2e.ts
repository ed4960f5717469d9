import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { SCREENSHOTS_ON, settingsFor, startStack, type Stack } from './harness';
import { makeKitVideo } from './fixtures/registration/kitCamera';
import { waitForCameraPicture } from './fixtures/cameraFrame';
import { scanCode as scan } from './fixtures/codeReader';
import { outOfView } from './fixtures/inView';

// A common kiosk touch screen is 1280x800: under the header and the module menu, each step's
// main content and its buttons must be on the screen as it opens, with nothing scrolled. The
// same walk at full HD is screenshot beside it.
let stack: Stack;

beforeAll(async () => {
  stack = await startStack({ seed: 'demo', fakeCamera: makeKitVideo(), scale: { weight: 0 } });
});
afterAll(async () => {
  await stack?.stop();
});

const DEMO = {
  inspecao: { identifier: 'inspecao', password: 'demo-inspecao', location: 2 },
  estoque: { identifier: 'estoque', password: 'demo-estoque', location: 3 },
  centro: { identifier: 'centro', password: 'demo-centro', location: 4 },
  sala: { identifier: 'sala', password: 'demo-sala', location: 5 },
  agenda: { identifier: 'agenda', password: 'demo-agenda', location: 9 },
};

// The full-HD walk is only for its screenshots: left out where none are taken (CI).
const SIZES = [
  { name: '1280x800', width: 1280, height: 800 },
  { name: '1920x1080', width: 1920, height: 1080 },
].filter((size) => size.height === 800 || SCREENSHOTS_ON);

type Part = [what: string, target: (page: Page) => Locator];
// `check`: a further look at the step; '' when it is right, else what is wrong.
type Step = {
  step: string;
  reach?: (page: Page) => Promise<void>;
  ready: (page: Page) => Locator;
  parts: Part[];
  check?: (page: Page) => Promise<string>;
};
type Walk = { walk: string; account: keyof typeof DEMO; path: string; settings?: Record<string, unknown>; steps: Step[] };

const button = (name: string): Part => [name, (page) => page.getByRole('button', { name, exact: true })];
const labelled = (name: string): Part => [name, (page) => page.getByLabel(name, { exact: true })];
const testId = (what: string, id: string): Part => [what, (page) => page.getByTestId(id)];

async function chooseFirst(page: Page, field: string) {
  await page.getByRole('combobox', { name: field }).click();
  await page.getByRole('option').first().click();
}

async function scanKit(page: Page, barcode: string, selected: number) {
  await scan(page, barcode);
  await page.getByText(`Kits selecionados: ${selected}`).waitFor({ timeout: 20_000 });
}

const KITS_PANELS: Part[] = [
  ['the available kits', (page) => page.getByTestId('kits-available').locator('li').first()],
  ['the selected kits heading', (page) => page.getByTestId('kits-selected').locator('h3')],
  button('Continuar'),
];

const WALKS: Walk[] = [
  {
    walk: 'kit registration',
    account: 'estoque',
    path: '/register/kit',
    steps: [
      {
        step: 'form',
        reach: async (page) => {
          await page.waitForURL(/\/step-1$/);
          await page.getByText('Cole a etiqueta no Kit e escaneie o QR Code para iniciar o cadastro.').waitFor();
          await scan(page, '76656c6d-2801');
          await page.waitForURL(/step-2$/, { timeout: 30_000 });
        },
        ready: (page) => page.getByLabel('Nome', { exact: true }),
        parts: [
          labelled('Nome'),
          labelled('Descrição'),
          labelled('Descrição do fornecedor'),
          labelled('Médico'),
          ['Especialidade médica', (page) => page.getByRole('combobox', { name: 'Especialidade médica' })],
          ['Tipo de esterilização', (page) => page.getByRole('combobox', { name: 'Tipo de esterilização' })],
          labelled('Código de barras'),
          button('Continuar'),
        ],
      },
      {
        step: 'camera',
        reach: async (page) => {
          await page.getByLabel('Nome', { exact: true }).fill('Vascular');
          await page.getByLabel('Descrição', { exact: true }).fill('Instrumental vascular');
          await page.getByLabel('Descrição do fornecedor').fill('VASC-1');
          await page.getByLabel('Médico').fill('Dra. Marta Reis');
          await chooseFirst(page, 'Especialidade médica');
          await chooseFirst(page, 'Tipo de esterilização');
          await page.getByRole('button', { name: 'Continuar' }).click();
          await page.waitForURL(/step-3$/);
          await waitForCameraPicture(page);
        },
        ready: (page) => page.getByTestId('photo-capture').locator('video'),
        parts: [
          ['the camera picture', (page) => page.getByTestId('photo-capture').locator('video')],
          button('Fotografar'),
          button('Voltar'),
          button('Continuar'),
        ],
      },
      {
        step: 'cropper',
        reach: async (page) => {
          await page.getByRole('button', { name: 'Fotografar' }).click();
        },
        ready: (page) => page.locator('.cropper-container'),
        parts: [['the cropper', (page) => page.locator('.cropper-container')], button('Descartar foto'), button('Continuar')],
      },
      {
        step: 'weighing',
        reach: async (page) => {
          await page.getByRole('button', { name: 'Continuar' }).click();
          await page.waitForURL(/step-4$/);
        },
        ready: (page) => page.getByRole('button', { name: 'Avançar' }),
        parts: [button('Avançar')],
      },
    ],
  },
  {
    walk: 'stock entry',
    account: 'estoque',
    path: '/input',
    steps: [
      {
        step: 'two kits read',
        reach: async (page) => {
          await page.getByText('Leia o QR Code de cada kit individualmente para dar entrada no estoque.').waitFor();
          await scan(page, '76656c6d00000008');
          await page.getByText('Cirurgia Geral', { exact: true }).waitFor();
          await scan(page, '76656c6d0000000b');
          await page.getByText('Hérnia', { exact: true }).waitFor();
        },
        ready: (page) => page.getByTestId('kit-card').nth(1),
        parts: [
          ['the first kit card', (page) => page.getByTestId('kit-card').nth(0)],
          ['the second kit card', (page) => page.getByTestId('kit-card').nth(1)],
          button('Confirmar Entrada'),
        ],
      },
    ],
  },
  {
    walk: 'full inspection',
    account: 'estoque',
    path: '/stock/inspection',
    steps: [
      {
        step: 'item list',
        reach: async (page) => {
          await page.waitForURL(/\/step-1$/);
          await page.getByText('Caso o kit já esteja no sensor, por favor retire-o.').waitFor();
          await scan(page, '76656c6d00000001');
          await page.waitForURL(/\/step-2$/, { timeout: 30_000 });
        },
        ready: (page) => page.getByRole('button', { name: 'Mover Todos para o Destino' }),
        parts: [
          ['the first item', (page) => page.locator('.p-picklist-source-wrapper li').first()],
          button('Mover para o Destino'),
          button('Mover Todos para o Destino'),
          button('Mover para a Origem'),
          button('Mover Todos para a Origem'),
          button('Continuar'),
        ],
      },
      {
        step: 'divergent weighing',
        reach: async (page) => {
          await page.getByRole('button', { name: 'Mover Todos para o Destino' }).click();
          await page.getByRole('button', { name: 'Continuar' }).click();
          await page.waitForURL(/\/step-3$/);
          // 0.69 light: no single item explains it, so every item is a suspect.
          stack.setScaleWeight(1.0);
          await page.getByRole('button', { name: 'Avançar' }).click();
          await page.getByText('Há divergências com a leitura inicial.').waitFor({ timeout: 30_000 });
        },
        ready: (page) => page.getByRole('button', { name: 'Refazer Processo' }),
        parts: [
          testId('the gauge', 'inspection-gauge'),
          ['the suspect items', (page) => page.getByTestId('item-grid').or(page.getByTestId('item-carousel'))],
          button('Refazer Processo'),
        ],
      },
      {
        step: 'passed weighing',
        reach: async (page) => {
          stack.setScaleWeight(1.69);
          await page.getByRole('button', { name: 'Refazer Processo' }).click();
          await page.getByText('Pode continuar para a impressão da etiqueta.').waitFor({ timeout: 30_000 });
          stack.setScaleWeight(0);
        },
        ready: (page) => page.getByRole('button', { name: 'Continuar' }),
        parts: [testId('the gauge', 'inspection-gauge'), button('Continuar')],
      },
    ],
  },
  {
    walk: 'light inspection',
    account: 'inspecao',
    path: '/inspection-light',
    steps: [
      {
        step: 'weighing',
        reach: async (page) => {
          await page.waitForURL(/\/step-1$/);
          await page.getByText('Caso o kit já esteja no sensor, por favor retire-o.').waitFor();
          await scan(page, '76656c6d00000006');
          await page.waitForURL(/\/step-2$/, { timeout: 30_000 });
          stack.setScaleWeight(2.37);
          await page.getByRole('button', { name: 'Avançar' }).click();
          await page.getByText('Kit validado com sucesso, pode continuar com o procedimento.').waitFor({ timeout: 30_000 });
          stack.setScaleWeight(0);
        },
        ready: (page) => page.getByRole('button', { name: 'Finalizar' }),
        parts: [testId('the gauge', 'inspection-gauge'), button('Finalizar')],
      },
    ],
  },
  {
    walk: 'kit stock',
    account: 'estoque',
    path: '/stock/kits',
    steps: [
      {
        step: 'list',
        ready: (page) => page.getByRole('article').nth(5),
        // Two rows of three cards.
        parts: [0, 1, 2, 3, 4, 5].map((index): Part => [`kit card ${index + 1}`, (page) => page.getByRole('article').nth(index)]),
      },
    ],
  },
  {
    walk: 'item stock',
    account: 'estoque',
    path: '/stock/items',
    steps: [
      {
        step: 'list',
        ready: (page) => page.getByRole('article').nth(5),
        // The demo's six items: a row of four and two more.
        parts: [0, 1, 2, 3, 4, 5].map((index): Part => [`item card ${index + 1}`, (page) => page.getByRole('article').nth(index)]),
      },
    ],
  },
  {
    walk: 'stock exit',
    account: 'estoque',
    path: '/output/4',
    steps: [{ step: 'scan', ready: (page) => page.getByText('Kits disponíveis: 2'), parts: KITS_PANELS }],
  },
  {
    walk: 'surgery centre',
    account: 'centro',
    path: '/surgery-center/2',
    settings: { department: '1' },
    steps: [{ step: 'scan', ready: (page) => page.getByText('Kits disponíveis: 1'), parts: KITS_PANELS }],
  },
  {
    walk: 'surgery room',
    account: 'sala',
    path: '/surgery-room/1',
    steps: [
      {
        step: 'entry',
        reach: async (page) => {
          await page.waitForURL(/\/surgery-room\/1\/step-1$/);
        },
        ready: (page) => page.getByText('Kits disponíveis: 1'),
        parts: KITS_PANELS,
      },
      {
        step: 'kit weighing',
        reach: async (page) => {
          await scanKit(page, '76656c6d00000009', 1);
          await page.getByRole('button', { name: 'Continuar' }).click();
          await page.waitForURL(/\/step-2$/);
          await page.getByText('Kits disponíveis: 1').waitFor();
          await scanKit(page, '76656c6d00000009', 1);
          await page.getByRole('button', { name: 'Continuar' }).click();
          await page.waitForURL(/\/step-3$/);
          await page.getByTestId('kits-not-inspected').waitFor();
          await scan(page, '76656c6d00000009');
          await page.waitForURL(/\/surgery-room\/inspect\/9$/, { timeout: 20_000 });
          stack.setScaleWeight(2.04);
          await page.getByRole('button', { name: 'Avançar' }).click();
          await page.getByText('Kit validado com sucesso, pode continuar com o procedimento.').waitFor({ timeout: 20_000 });
          stack.setScaleWeight(0);
        },
        ready: (page) => page.getByRole('button', { name: 'Finalizar' }),
        parts: [testId('the gauge', 'inspection-gauge'), button('Finalizar')],
      },
    ],
  },
  {
    walk: 'agenda',
    account: 'agenda',
    path: '/schedule',
    steps: [
      {
        step: 'month',
        reach: async (page) => {
          await page.locator('.rbc-event').first().waitFor({ timeout: 20_000 });
          await page.getByRole('button', { name: 'Mês', exact: true }).click();
          await page.locator('.rbc-month-view .rbc-event').first().waitFor();
        },
        ready: (page) => page.locator('.rbc-month-view'),
        parts: [
          ['the month', (page) => page.locator('.rbc-month-view')],
          // Today holds several surgeries: two are drawn whole before the rest fold away.
          ['the first event of a day', (page) => page.locator('.rbc-month-view .rbc-row-segment:has(.rbc-event)').nth(0)],
          ['the second event of a day', (page) => page.locator('.rbc-month-view .rbc-row-segment:has(.rbc-event)').nth(1)],
        ],
      },
    ],
  },
  {
    walk: 'new reservation',
    account: 'estoque',
    path: '/schedule/new',
    steps: [
      {
        step: 'schedule',
        reach: async (page) => {
          await page.waitForURL(/\/schedule\/new\/step-1$/);
        },
        ready: (page) => page.getByRole('button', { name: 'Continuar' }),
        parts: [
          ['Início da Cirurgia', (page) => page.getByPlaceholder('Informe o Início da Cirurgia')],
          ['Fim da Cirurgia', (page) => page.getByPlaceholder('Informe o Fim da Cirurgia')],
          labelled('Nome da Cirurgia'),
          ['Tipo de Cirurgia', (page) => page.getByRole('combobox', { name: 'Escolha um Tipo de Cirurgia' })],
          labelled('Médico Principal'),
          ['Especialidade Médica', (page) => page.getByRole('combobox', { name: 'Especialidade Médica' })],
          ['Equipe Médica', (page) => page.locator('.p-chips')],
          labelled('Descrição da Cirurgia'),
          ['Centro Cirúrgico', (page) => page.getByRole('combobox', { name: 'Centro Cirúrgico' })],
          ['Sala', (page) => page.getByRole('combobox', { name: 'Sala' })],
          ['Notificar', (page) => page.getByPlaceholder('Informe o tempo para notificação')],
          button('Continuar'),
        ],
        // The chips field is drawn like the text field beside it from the start, not as a narrow bare box.
        check: async (page) => {
          const chips = (await page.locator('.p-chips').boundingBox())!;
          const text = (await page.getByLabel('Nome da Cirurgia', { exact: true }).boundingBox())!;
          const same = Math.abs(chips.width - text.width) <= 2 && Math.abs(chips.height - text.height) <= 4;
          return same
            ? ''
            : `Equipe Médica is ${Math.round(chips.width)}x${Math.round(chips.height)} beside a ${Math.round(text.width)}x${Math.round(text.height)} text field`;
        },
      },
    ],
  },
];

// A context of its own at the size, signed in as the walk's account: a registration stored in
// progress by the walk at the other size does not meet this one.
async function openAt(walk: Walk, size: { width: number; height: number }) {
  const context = await stack.browser.newContext({ viewport: { width: size.width, height: size.height } });
  await stack.prepareContext(context);
  const page = await context.newPage();
  const user = DEMO[walk.account];
  await stack.seedStorage(page, { config: settingsFor(user.location, walk.settings), authUser: await stack.login(user) });
  await page.goto(stack.pageUrl + walk.path);
  return { page, close: () => context.close() };
}

describe('each step at the kiosk touch screen', () => {
  beforeEach(async () => {
    await stack.reset();
    stack.setScaleWeight(0);
  });

  it.each(WALKS)('$walk ($account): main content and buttons in view without scrolling at 1280x800', { timeout: 300_000 }, async (walk) => {
    for (const size of SIZES) {
      await stack.reset();
      const { page, close } = await openAt(walk, size);
      const misses: string[] = [];
      for (const step of walk.steps) {
        await step.reach?.(page);
        await step.ready(page).waitFor({ timeout: 30_000 });
        // Let late pictures and fonts settle the layout before measuring.
        await page.waitForLoadState('networkidle');
        await page.evaluate(() =>
          document.fonts.ready.then(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))),
        );
        await stack.screenshot(page, `fit-${walk.walk.replace(/ /g, '-')}-${walk.account}-${step.step.replace(/ /g, '-')}-${size.name}`);
        if (size.height !== 800) continue;
        for (const [what, target] of step.parts) {
          // A toast over the part goes away by itself: give it that time.
          let problem = '';
          await expect
            .poll(async () => (problem = await outOfView(page, target(page).first())), { timeout: 10_000 })
            .toBe('')
            .catch(() => undefined);
          if (problem) misses.push(`${step.step}: ${what} ${problem}`);
        }
        const wrong = (await step.check?.(page)) ?? '';
        if (wrong) misses.push(`${step.step}: ${wrong}`);
      }
      await close();
      expect(misses, `${walk.walk} at ${size.name}`).toEqual([]);
    }
  });
});

// The lists of surgery cards, each with the account that works there.
const CARD_LISTS: Walk[] = [
  { walk: 'stock exit list', account: 'estoque', path: '/output', steps: [] },
  { walk: 'surgery centre list', account: 'centro', path: '/surgery-center', settings: { department: '1' }, steps: [] },
  { walk: 'surgery room list', account: 'sala', path: '/surgery-room', steps: [] },
];

describe('module menu and surgery cards at full HD and at 1024x768', () => {
  beforeEach(async () => {
    await stack.reset();
  });

  it.each([
    { width: 1920, height: 1080 },
    { width: 1024, height: 768 },
  ])('keeps the modules in one row and each card details in view at $width x $height', { timeout: 200_000 }, async (size) => {
    const misses: string[] = [];
    for (const list of CARD_LISTS) {
      const { page, close } = await openAt(list, size);
      const card = page.getByTestId('surgery-card').first();
      await card.waitFor({ timeout: 30_000 });
      await page.waitForLoadState('networkidle');
      await stack.screenshot(page, `fit-${list.walk.replace(/ /g, '-')}-${size.width}x${size.height}`);
      const rows = await page
        .getByRole('navigation', { name: 'Módulos' })
        .evaluate((menu) => new Set([...menu.children].map((module) => Math.round(module.getBoundingClientRect().top))).size);
      if (rows !== 1) misses.push(`${list.walk}: the modules take ${rows} rows`);
      const problem = await outOfView(page, card.getByText('Qtd. de Kits:'));
      if (problem) misses.push(`${list.walk}: the card's last detail ${problem}`);
      await close();
    }
    expect(misses).toEqual([]);
  });
});
