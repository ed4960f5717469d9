import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { settingsFor, startStack, type Stack } from './harness';
import { seedKitsDatabase } from './fixtures/registration/kitsDatabase';
import { makeKitVideo } from './fixtures/registration/kitCamera';
import { waitForCameraPicture } from './fixtures/cameraFrame';
import { scanCode as scan } from './fixtures/codeReader';
import { outOfView } from './fixtures/inView';

// Every form that shows field messages, at the kiosk's screen sizes: each field is in view above
// the screen's button row as the form opens, and no field (nor the form's buttons) moves when its
// messages come or when typing clears them, so a tap aimed at a field finds it.
let stack: Stack;

beforeAll(async () => {
  stack = await startStack({ seed: 'demo', fakeCamera: makeKitVideo(), scale: { weight: 0 } });
});
afterAll(async () => {
  await stack?.stop();
});

const DEMO = {
  estoque: { identifier: 'estoque', password: 'demo-estoque', location: 3 },
  inspecao: { identifier: 'inspecao', password: 'demo-inspecao', location: 2 },
  agenda: { identifier: 'agenda', password: 'demo-agenda', location: 9 },
};

const SIZES = [
  { width: 1920, height: 1080 },
  { width: 1280, height: 800 },
  { width: 1024, height: 768 },
];

type Field = [what: string, target: (page: Page) => Locator];
type FormCase = {
  form: string;
  account: keyof typeof DEMO;
  path: (page: Page) => Promise<string>;
  settings?: Record<string, unknown>;
  seed?: (page: Page) => Promise<void>;
  // From the opened path to the form, drawn.
  reach?: (page: Page) => Promise<void>;
  fields: Field[];
  // Whether each field is also checked to be in view as the form opens (a form in the main area or
  // a dialog; the settings screen scrolls as a whole and has no button row over it).
  inView: boolean;
  // Makes the form show messages; `shown` is one of them.
  provoke: (page: Page) => Promise<void>;
  shown: string;
  // Types what clears messages; `cleared` is one that goes.
  clear: (page: Page) => Promise<void>;
  cleared: string;
};

type Scope = (page: Page) => Page | Locator;
const wholePage: Scope = (page) => page;
const itemDialog = (page: Page) => page.getByTestId('kit-item-wizard');
const labelled = (what: string, scope = wholePage): Field => [what, (page) => scope(page).getByLabel(what, { exact: true })];
const combobox = (what: string, scope = wholePage): Field => [what, (page) => scope(page).getByRole('combobox', { name: what })];
const button = (what: string, scope = wholePage): Field => [what, (page) => scope(page).getByRole('button', { name: what, exact: true })];
const placeholder = (what: string, text: string): Field => [what, (page) => page.getByPlaceholder(text)];

async function chooseFirst(page: Page, field: string) {
  await page.getByRole('combobox', { name: field }).click();
  await page.getByRole('option').first().click();
}

async function firstItemId(): Promise<number> {
  const answer = await stack.invoke('get', { input: { entity: 'items', params: 'pagination[pageSize]=1' } });
  return (answer.value as { data: { id: number }[] }).data[0].id;
}

const FORMS: FormCase[] = [
  {
    form: 'item registration data',
    account: 'estoque',
    path: () => Promise.resolve('/register/item/step-2'),
    seed: (page) => page.evaluate(() => localStorage.setItem('item-barcode', '76656c6d-0777')),
    fields: [
      labelled('Nome'),
      labelled('Descrição'),
      labelled('Descrição do fornecedor'),
      labelled('Médico'),
      combobox('Tipo do item'),
      combobox('Tipo de esterilização'),
      labelled('Código de barras'),
      button('Continuar'),
    ],
    inView: true,
    provoke: (page) => page.getByRole('button', { name: 'Continuar' }).click(),
    shown: 'Descrição do fornecedor é obrigatória',
    clear: async (page) => {
      await page.getByLabel('Nome', { exact: true }).pressSequentially('Pinça');
      await page.getByLabel('Descrição', { exact: true }).pressSequentially('Pinça reta');
      await page.getByLabel('Descrição do fornecedor').pressSequentially('PR-1');
      await page.getByLabel('Médico').pressSequentially('Dra. Reis');
    },
    cleared: 'Descrição do fornecedor é obrigatória',
  },
  {
    form: 'item editing data',
    account: 'estoque',
    path: async () => `/stock/edit/item/${await firstItemId()}/step-1`,
    reach: async (page) => {
      await expect.poll(() => page.getByLabel('Nome', { exact: true }).inputValue()).not.toBe('');
    },
    fields: [
      labelled('Nome'),
      labelled('Descrição'),
      labelled('Descrição do fornecedor'),
      labelled('Médico'),
      combobox('Tipo do item'),
      combobox('Tipo de esterilização'),
      labelled('Código de barras'),
      button('Voltar'),
      button('Salvar'),
    ],
    inView: true,
    provoke: async (page) => {
      await page.getByLabel('Nome', { exact: true }).fill('');
      await page.getByLabel('Médico').fill('');
      await page.getByRole('button', { name: 'Salvar' }).click();
    },
    shown: 'Médico é obrigatório',
    clear: async (page) => {
      await page.getByLabel('Nome', { exact: true }).pressSequentially('Pinça');
      await page.getByLabel('Médico').pressSequentially('Dra. Reis');
    },
    cleared: 'Médico é obrigatório',
  },
  {
    form: "kit registration's item data dialog",
    account: 'estoque',
    path: () => Promise.resolve('/register/kit/step-5'),
    seed: (page) =>
      seedKitsDatabase(page, { name: 'Kit Torácico', barcode: '76656c6d-0404', initialWeight: 2, initialWeightMeasures: [2] }, []),
    reach: async (page) => {
      await page.getByRole('button', { name: 'Novo item' }).click();
      await itemDialog(page).getByRole('button', { name: 'Pular' }).click();
      await itemDialog(page).getByText('Informações do item').waitFor();
    },
    fields: [
      labelled('Nome', itemDialog),
      labelled('Apelido', itemDialog),
      ['É uma caixa?', (page) => itemDialog(page).getByRole('switch')],
      combobox('Tipo do item', itemDialog),
      button('Voltar', itemDialog),
      button('Continuar', itemDialog),
    ],
    inView: true,
    provoke: (page) => itemDialog(page).getByRole('button', { name: 'Continuar' }).click(),
    shown: 'Nome é obrigatório',
    clear: (page) => itemDialog(page).getByLabel('Nome', { exact: true }).pressSequentially('Afastador'),
    cleared: 'Nome é obrigatório',
  },
  {
    form: 'kiosk settings',
    account: 'estoque',
    path: () => Promise.resolve('/edit-config'),
    settings: { kelto_type: 'FULL' },
    reach: async (page) => {
      await page.getByRole('combobox').filter({ hasText: 'Estoque' }).waitFor();
    },
    fields: [
      combobox('Perfil de kelto'),
      labelled('Inatividade em minutos para logout'),
      labelled('Intervalo de notificação em segundos'),
      labelled('Diretório de arquivos do termômetro'),
      ['Câmera login', (page) => page.getByText('Câmera login', { exact: true })],
      labelled('Checagem do QRcode'),
      button('Voltar'),
      button('Salvar'),
    ],
    inView: false,
    provoke: async (page) => {
      await page.getByLabel('Inatividade em minutos para logout').fill('');
      await page.getByLabel('Intervalo de notificação em segundos').fill('');
      await page.getByLabel('Intervalo de notificação em segundos').pressSequentially('5/');
      await page.getByRole('button', { name: 'Salvar' }).click();
      await page.getByText('O valor mínimo é 5 minutos').waitFor();
    },
    shown: 'Informe um número inteiro',
    clear: async (page) => {
      await page.getByLabel('Inatividade em minutos para logout').pressSequentially('10');
      await page.getByLabel('Intervalo de notificação em segundos').fill('5');
    },
    cleared: 'Informe um número inteiro',
  },
  {
    form: 'reservation',
    account: 'agenda',
    path: () => Promise.resolve('/schedule/new/step-1'),
    fields: [
      placeholder('Início da Cirurgia', 'Informe o Início da Cirurgia'),
      placeholder('Fim da Cirurgia', 'Informe o Fim da Cirurgia'),
      labelled('Nome da Cirurgia'),
      combobox('Escolha um Tipo de Cirurgia'),
      labelled('Médico Principal'),
      combobox('Especialidade Médica'),
      ['Equipe Médica', (page) => page.locator('.p-chips')],
      labelled('Descrição da Cirurgia'),
      combobox('Centro Cirúrgico'),
      combobox('Sala'),
      placeholder('Notificar quantas horas antes da cirurgia?', 'Informe o tempo para notificação'),
      button('Continuar'),
    ],
    inView: true,
    provoke: (page) => page.getByRole('button', { name: 'Continuar' }).click(),
    shown: 'O campo Nome da Cirurgia é obrigatório',
    clear: async (page) => {
      await page.getByLabel('Nome da Cirurgia', { exact: true }).pressSequentially('Hérnia');
      await page.getByLabel('Médico Principal', { exact: true }).pressSequentially('Dr. Lima');
      await page.getByLabel('Descrição da Cirurgia', { exact: true }).pressSequentially('Hérnia inguinal');
      await chooseFirst(page, 'Centro Cirúrgico');
    },
    cleared: 'O campo Médico Principal é obrigatório',
  },
];

// Where each field lies in the window with every area that scrolls it at its top (a message may
// scroll the screen to its field; that is not a move).
async function places(page: Page, fields: Field[]): Promise<Record<string, string>> {
  const found: Record<string, string> = {};
  for (const [what, target] of fields) {
    found[what] = await target(page)
      .first()
      .evaluate((element) => {
        for (let area = element.parentElement; area; area = area.parentElement) {
          if (/(auto|scroll)/.test(getComputedStyle(area).overflowY)) area.scrollTop = 0;
        }
        const box = element.getBoundingClientRect();
        return `${Math.round(box.left)},${Math.round(box.top)} ${Math.round(box.width)}x${Math.round(box.height)}`;
      });
  }
  return found;
}

// The shown messages whose text runs under the screen's button row, which is drawn over them, with
// the main area scrolled to its end: where the row sticks over a tall form on a short screen, the
// last row's messages are reached by scrolling, as its fields are.
async function messagesUnderActions(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const actions = document.querySelector('main .screen-actions');
    const main = document.querySelector('main');
    if (!actions || !main) return [];
    const scrolled = main.scrollTop;
    main.scrollTop = main.scrollHeight;
    const top = actions.getBoundingClientRect().top;
    const under = [...document.querySelectorAll('main [id$="-form-item-message"]')]
      .filter((message) => message.getBoundingClientRect().bottom > top)
      .map((message) => message.textContent ?? '');
    main.scrollTop = scrolled;
    return under;
  });
}

async function settled(page: Page) {
  await page.evaluate(() =>
    document.fonts.ready.then(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))),
  );
}

async function openAt(form: FormCase, size: { width: number; height: number }) {
  const context = await stack.browser.newContext({ viewport: size });
  await stack.prepareContext(context);
  const page = await context.newPage();
  const user = DEMO[form.account];
  await stack.seedStorage(page, { config: settingsFor(user.location, form.settings), authUser: await stack.login(user) });
  await form.seed?.(page);
  await page.goto(stack.pageUrl + (await form.path(page)));
  return { page, close: () => context.close() };
}

describe('forms at the kiosk screen sizes', () => {
  beforeEach(async () => {
    await stack.reset();
  });

  it.each(FORMS)('$form: every field in view, and none moves while its messages come and go', { timeout: 240_000 }, async (form) => {
    const misses: string[] = [];
    for (const size of SIZES) {
      const at = `${size.width}x${size.height}`;
      const { page, close } = await openAt(form, size);
      await form.reach?.(page);
      await form.fields[0][1](page).first().waitFor({ timeout: 30_000 });
      await page.waitForLoadState('networkidle');
      await settled(page);
      await stack.screenshot(page, `form-${form.form.replace(/\W+/g, '-')}-${at}`);
      if (form.inView) {
        for (const [what, target] of form.fields) {
          const problem = await outOfView(page, target(page).first());
          if (problem) misses.push(`${at}: ${what} ${problem}`);
        }
      }
      const before = await places(page, form.fields);
      await form.provoke(page);
      await page.getByText(form.shown, { exact: true }).waitFor();
      await settled(page);
      await stack.screenshot(page, `form-${form.form.replace(/\W+/g, '-')}-messages-${at}`);
      const during = await places(page, form.fields);
      for (const message of await messagesUnderActions(page)) misses.push(`${at}: "${message}" runs under the button row`);
      await form.clear(page);
      await page.getByText(form.cleared, { exact: true }).waitFor({ state: 'detached' });
      await settled(page);
      const after = await places(page, form.fields);
      for (const [what] of form.fields) {
        if (during[what] !== before[what]) misses.push(`${at}: ${what} moved from ${before[what]} to ${during[what]} as the messages came`);
        if (after[what] !== before[what]) misses.push(`${at}: ${what} is at ${after[what]} after typing, ${before[what]} before`);
      }
      await close();
    }
    expect(misses, form.form).toEqual([]);
  });
});

// The header's greeting and every control of the frame, of the screen and of an open dialog, where
// a toast would hide it: '' when no shown toast lies over one, else what is covered (or that no
// toast is shown).
async function coveredByToasts(page: Page): Promise<string> {
  return page.evaluate(() => {
    // Toasts that have come to rest: one sliding in does not yet lie where it will stay.
    const toasts = [...document.querySelectorAll<HTMLElement>('[data-sonner-toast][data-visible="true"][data-mounted="true"]')].filter(
      (toast) => toast.dataset.removed !== 'true' && toast.getBoundingClientRect().height > 0 && toast.getAnimations().length === 0,
    );
    if (toasts.length < 2) return `${toasts.length} toasts shown`;
    const header = document.querySelector('header')!;
    const greeting = [...header.querySelectorAll('span')].filter((line) => /^(Olá,|Você está em)/.test(line.textContent ?? ''));
    const controls = [
      ...header.querySelectorAll('button, a'),
      ...document.querySelectorAll('nav button, main button, main input, main textarea, main [role="combobox"], main .p-chips'),
      ...document.querySelectorAll('[role="dialog"] :is(button, input, textarea, [role="combobox"], [role="switch"])'),
    ];
    const overlaps = (a: DOMRect, b: DOMRect) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    const covered: string[] = [];
    for (const element of [...greeting, ...controls]) {
      const box = element.getBoundingClientRect();
      if (box.width === 0 || box.height === 0 || box.top >= innerHeight) continue;
      if (toasts.some((toast) => overlaps(toast.getBoundingClientRect(), box))) {
        const name = element.getAttribute('aria-label') ?? element.getAttribute('placeholder') ?? element.textContent?.trim().slice(0, 40);
        covered.push(`<${element.tagName.toLowerCase()}> ${name}`);
      }
    }
    return covered.join('; ');
  });
}

const TOAST_SCREENS = [
  { screen: 'the reservation form', form: 'reservation', ready: (page: Page) => page.getByRole('button', { name: 'Continuar' }) },
  // A tall dialog: on a narrow screen the toasts' usual column lies over its close button.
  {
    screen: "the kit registration's item data dialog",
    form: "kit registration's item data dialog",
    ready: (page: Page) => itemDialog(page).getByText('Informações do item'),
  },
];

describe('toasts at the kiosk screen sizes', () => {
  it.each(
    TOAST_SCREENS.flatMap((screen) =>
      [
        { width: 1920, height: 1080 },
        { width: 1024, height: 768 },
      ].map((size) => ({ ...screen, size })),
    ),
  )(
    'the sign-in notifications cover neither the greeting nor a control of $screen at $size.width x $size.height',
    { timeout: 120_000 },
    async ({ form: name, ready, size }) => {
      const form = FORMS.find((form) => form.form === name)!;
      const { page, close } = await openAt(form, size);
      await form.reach?.(page);
      await ready(page).waitFor();
      // Polled until the burst has come to rest; what was covered meanwhile is kept for the report.
      let problem = '';
      let covered = '';
      await expect
        .poll(
          async () => {
            problem = await coveredByToasts(page);
            if (problem && !problem.endsWith('toasts shown')) covered = problem;
            return problem;
          },
          { timeout: 30_000 },
        )
        .toBe('')
        .catch(() => undefined);
      await stack.screenshot(page, `toasts-${name.replace(/\W+/g, '-')}-${size.width}x${size.height}`);
      await close();
      expect(problem === '' ? '' : covered || problem).toBe('');
    },
  );
});

// How far the gauge's centre lies from the middle of the screen's content, in pixels.
async function gaugeOffCentre(page: Page): Promise<number> {
  return page.getByTestId('inspection-gauge').evaluate((gauge) => {
    const box = gauge.getBoundingClientRect();
    const area = gauge.closest('main')!;
    const style = getComputedStyle(area);
    const inner = area.getBoundingClientRect();
    const middle = (inner.left + parseFloat(style.paddingLeft) + inner.right - parseFloat(style.paddingRight)) / 2;
    return Math.round(Math.abs(box.left + box.width / 2 - middle));
  });
}

describe('inspection gauge at the kiosk screen sizes', () => {
  it.each([
    { width: 1920, height: 1080 },
    { width: 1024, height: 768 },
  ])('stands centred before and after a passing weighing at $width x $height', { timeout: 120_000 }, async (size) => {
    await stack.reset();
    stack.setScaleWeight(0);
    const context = await stack.browser.newContext({ viewport: size });
    await stack.prepareContext(context);
    const page = await context.newPage();
    await stack.seedStorage(page, { config: settingsFor(DEMO.inspecao.location), authUser: await stack.login(DEMO.inspecao) });
    await page.goto(stack.pageUrl + '/inspection-light');
    await page.waitForURL(/\/step-1$/);
    await page.getByText('Caso o kit já esteja no sensor, por favor retire-o.').waitFor();
    await scan(page, '76656c6d00000006');
    await page.waitForURL(/\/step-2$/, { timeout: 30_000 });
    await page.getByRole('button', { name: 'Avançar' }).waitFor();
    const atStart = await gaugeOffCentre(page);
    stack.setScaleWeight(2.37);
    await page.getByRole('button', { name: 'Avançar' }).click();
    await page.getByText('Kit validado com sucesso, pode continuar com o procedimento.').waitFor({ timeout: 30_000 });
    stack.setScaleWeight(0);
    await stack.screenshot(page, `gauge-passed-${size.width}x${size.height}`);
    const afterPass = await gaugeOffCentre(page);
    await context.close();
    expect({ atStart, afterPass }).toEqual({ atStart: 0, afterPass: 0 });
  });
});

describe('photo step at the kiosk screen sizes', () => {
  it.each([
    { width: 1920, height: 1080 },
    { width: 1024, height: 768 },
  ])(
    'says that the taken picture is being prepared until the cropper shows it, at $width x $height',
    { timeout: 120_000 },
    async (size) => {
      await stack.reset();
      const context = await stack.browser.newContext({ viewport: size });
      await stack.prepareContext(context);
      const page = await context.newPage();
      await stack.seedStorage(page, { config: settingsFor(DEMO.estoque.location), authUser: await stack.login(DEMO.estoque) });
      await seedKitsDatabase(
        page,
        {
          name: 'Kit Vascular',
          description: 'Instrumental vascular',
          supplierDescription: 'VASC-1',
          doctor: 'Dra. Marta Reis',
          medicalSpecialty: '1',
          sterilizationType: '1',
          barcode: '76656c6d-2801',
        },
        [],
      );
      await page.goto(stack.pageUrl + '/register/kit/step-3');
      await waitForCameraPicture(page);
      // What the picture area said between the shutter and the cropper, however short that was.
      await page.evaluate(() => {
        const seen: string[] = [];
        (window as unknown as { preparingSeen: string[] }).preparingSeen = seen;
        new MutationObserver(() => {
          const status = document.querySelector('[data-testid="photo-capture"] [role="status"]');
          const cropper = document.querySelector('[data-testid="photo-capture"] .cropper-container');
          if (status && !cropper) seen.push(status.textContent ?? '');
        }).observe(document.body, { subtree: true, childList: true, characterData: true });
      });
      await page.getByRole('button', { name: 'Fotografar' }).click();
      await page.locator('.cropper-container').waitFor({ timeout: 30_000 });
      await page.getByTestId('photo-capture').getByRole('status').waitFor({ state: 'detached', timeout: 30_000 });
      await expect.poll(() => page.getByRole('button', { name: 'Continuar' }).isEnabled()).toBe(true);
      const seen = await page.evaluate(() => (window as unknown as { preparingSeen: string[] }).preparingSeen);
      await context.close();
      expect(seen).toContain('Preparando a foto…');
    },
  );
});
