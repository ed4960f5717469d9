import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { settingsFor, startStack, TEST_USERS, type Stack } from './harness';
import { recordToasts, shownToasts } from './fixtures/signin/toastLog';
import { makeKitVideo } from './fixtures/registration/kitCamera';
import { pressFotografar } from './fixtures/cameraFrame';
import { weighOnScale } from './fixtures/scaleWeighing';
import { readKitsDatabase, seedKitsDatabase } from './fixtures/registration/kitsDatabase';
import { scanCode as scan } from './fixtures/codeReader';

// Every weighing goes through the real serial layer to the scale simulator, and every photo
// comes from Chromium's fake camera.
let stack: Stack;
let token: string;

beforeAll(async () => {
  stack = await startStack({ fakeCamera: makeKitVideo(), scale: { weight: 0 } });
});
afterAll(async () => {
  await stack?.stop();
});
beforeEach(async () => {
  // Pages share the browser's storage: each test starts without a registration in progress.
  for (const open of stack.context.pages()) await open.close();
  const blank = await stack.newPage();
  await blank.goto(`${stack.pageUrl}/__seed`);
  await blank.evaluate(
    () =>
      new Promise<void>((resolve) => {
        const request = indexedDB.deleteDatabase('KitsDatabase');
        request.onsuccess = request.onerror = request.onblocked = () => resolve();
      }),
  );
  await blank.close();
  await fetch(`${stack.serviceUrl}/__test/reset`, { method: 'POST' });
  stack.setScaleWeight(0);
  token = ((await stack.login(TEST_USERS.estoque)) as { jwt: string }).jwt;
});

type KitRecord = Record<string, unknown> & { id: number; kitItems?: Record<string, unknown>[] };

async function kitsWithBarcode(barcode: string): Promise<KitRecord[]> {
  const params =
    `filters[barcode][$eq]=${encodeURIComponent(barcode)}` +
    '&populate=photo,status,location,medicalSpecialty,kitItems,kitItems.photo,kitItems.itemType,kitItems.packageType';
  const answer = await stack.invoke('get', { input: { entity: 'kits', params } });
  return (answer.value as { data: KitRecord[] }).data;
}

async function kitLogs(kitId: number, code: string) {
  const params = `filters[kit][id][$eq]=${kitId}&filters[kitLogType][code][$eq]=${code}`;
  const answer = await stack.invoke('get', { input: { entity: 'kit-logs', params } });
  return (answer.value as { data: { newData?: Record<string, unknown> }[] }).data;
}

// The "created" entry is written once the registration has ended, and nobody waits for it: the
// entries once the first has come.
async function createdEntries(kitId: number) {
  await expect.poll(async () => (await kitLogs(kitId, 'created')).length).toBeGreaterThan(0);
  return kitLogs(kitId, 'created');
}

async function failNext(method: string, path: string, count: number) {
  await fetch(`${stack.serviceUrl}/__test/fail`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ method, path, status: 500, count }),
  });
}

async function openWizard(path = '/register/kit', seed?: (page: Page) => Promise<void>) {
  const page = await stack.newPage();
  await recordToasts(page);
  const authUser = await stack.login(TEST_USERS.estoque);
  await stack.seedStorage(page, { config: settingsFor(TEST_USERS.estoque.location), authUser });
  if (seed) await seed(page);
  await page.goto(stack.pageUrl + path);
  return page;
}

const toasts = async (page: Page) => (await shownToasts(page)).join('|');

async function choose(page: Page, field: string, option: string) {
  await page.getByRole('combobox', { name: field }).click();
  await page.getByRole('option', { name: option }).click();
}

async function fillKitData(page: Page, name: string) {
  await page.getByLabel('Nome').fill(name);
  await page.getByLabel('Descrição', { exact: true }).fill('x');
  await page.getByLabel('Descrição do fornecedor').fill('x');
  await page.getByLabel('Médico').fill('x');
  await choose(page, 'Especialidade médica', 'Ortopedia');
  await choose(page, 'Tipo de esterilização', 'Autoclave a vapor');
}

const weigh = (page: Page, gross: number, subject?: string) => weighOnScale(stack, page, gross, subject);

async function takePhoto(page: Page) {
  await pressFotografar(page);
  await page.getByRole('button', { name: 'Descartar foto' }).waitFor();
}

async function addItem(page: Page, item: { code?: string; name: string; box?: string; type?: string; gross: number; screenshot?: string }) {
  await page.getByRole('button', { name: 'Novo item' }).click();
  // The scale's own dialogs hide the wizard's dialog from the accessibility tree while they are open.
  const dialog = page.getByTestId('kit-item-wizard');
  await dialog.getByText('Cole a etiqueta no Item e escaneie o QR Code para iniciar o cadastro.').waitFor();
  if (item.code) await scan(page, item.code);
  else await dialog.getByRole('button', { name: 'Pular' }).click();
  await dialog.getByText('Informações do item').waitFor();
  await dialog.getByLabel('Nome').fill(item.name);
  if (item.screenshot) await stack.screenshot(page, `${item.screenshot}-form`);
  if (item.box) {
    await dialog.getByRole('switch').click();
    await choose(page, 'Tipo de embalagem', item.box);
  } else {
    await choose(page, 'Tipo do item', item.type!);
  }
  await dialog.getByRole('button', { name: 'Continuar' }).click();
  await takePhoto(page);
  await dialog.getByRole('button', { name: 'Continuar' }).click();
  await dialog.getByText('Conferência do Item').waitFor();
  if (item.screenshot) await stack.screenshot(page, item.screenshot);
  await weigh(page, item.gross, 'Item');
  await page.getByRole('button', { name: 'Finalizar' }).click();
  await dialog.waitFor({ state: 'detached' });
}

// The last step of a seeded registration (a tray, and a clamp when `withClamp`) weighed and
// "Finalizar" pressed while the first item's three create attempts fail: the kit is saved, its
// items are not. Gives the page and the saved kit.
async function finalizeWithFailedItems(
  code: string,
  kit: { name: string; description: string; supplierDescription: string },
  withClamp: boolean,
) {
  const photo = await tinyPng();
  const tray = {
    name: 'Bandeja',
    shortName: '',
    supplier: '',
    description: '',
    packageType: '2',
    isPackage: true,
    isImplantable: false,
    weight: 1,
    weightMeasures: [1],
    photo,
    amount: 0,
  };
  const clamp = {
    name: 'Pinça Allis',
    shortName: 'Allis',
    supplier: '',
    description: '',
    itemType: '1',
    isPackage: false,
    isImplantable: false,
    weight: 0.3,
    weightMeasures: [0.3],
    photo,
    amount: 0,
    barcode: `allis-${code.slice(-4)}`,
  };
  const page = await openWizard('/register/kit/step-6', (seeded) =>
    seedKitsDatabase(
      seeded,
      {
        ...kit,
        doctor: 'Dr. Caio Reis',
        medicalSpecialty: '1',
        sterilizationType: '2',
        barcode: code,
        photo,
        initialWeight: 3.0,
        initialWeightMeasures: [3.0],
      },
      withClamp ? [tray, clamp] : [tray],
    ),
  );
  await page.getByText('Certifique-se que o Kit esteja no sensor').waitFor();
  await weigh(page, 3.1);
  await failNext('POST', '/api/kit-items*', 3); // the first item's three attempts
  await page.getByRole('button', { name: 'Finalizar' }).click();
  await expect.poll(() => toasts(page), { timeout: 30_000 }).toContain('Aconteceu uma falha ao criar o kit. Tente novamente.');
  const [saved] = await kitsWithBarcode(code);
  expect(saved.kitItems).toHaveLength(0);
  return { page, saved: saved };
}

describe('kit registration', () => {
  it('registers a kit with a box and two items end to end', { timeout: 400_000 }, async () => {
    const code = '76656c6d-0101';
    const page = await openWizard('/register/kit');
    await page.waitForURL(/\/register\/kit\/step-1$/);
    await page.getByText('Cole a etiqueta no Kit e escaneie o QR Code para iniciar o cadastro.').waitFor();
    await scan(page, code);
    await page.waitForURL(/\/register\/kit\/step-2$/);

    expect(await page.getByLabel('Código de barras').inputValue()).toBe('0101');
    await page.getByRole('button', { name: 'Continuar' }).click();
    await page.getByText('Nome é obrigatório').waitFor();
    await page.getByLabel('Nome').fill('Kit Cardíaco');
    await page.getByLabel('Descrição', { exact: true }).fill('Instrumental de cardiologia');
    await page.getByLabel('Descrição do fornecedor').fill('CARD-7');
    await page.getByLabel('Médico').fill('Dra. Helena Prado');
    await choose(page, 'Especialidade médica', 'Cardiologia');
    await choose(page, 'Tipo de esterilização', 'Autoclave a vapor');
    await stack.screenshot(page, 'register-kit-form');
    await page.getByRole('button', { name: 'Continuar' }).click();

    await page.waitForURL(/step-3$/);
    await page.getByTestId('photo-capture').waitFor();
    expect(await page.getByRole('button', { name: 'Continuar' }).isDisabled()).toBe(true);
    await takePhoto(page);
    await expect.poll(() => page.getByRole('button', { name: 'Continuar' }).isEnabled()).toBe(true);
    await stack.screenshot(page, 'register-kit-photo');
    await page.getByRole('button', { name: 'Continuar' }).click();

    await page.waitForURL(/step-4$/);
    await weigh(page, 5.0);
    await stack.screenshot(page, 'register-kit-weighed');
    await page.getByRole('button', { name: 'Continuar' }).click();

    await page.waitForURL(/step-5$/);
    await page.getByText('Nenhum item cadastrado até o momento.').waitFor();
    await addItem(page, { name: 'Caixa metálica', box: 'Caixa metálica', gross: 1.5, screenshot: 'register-item' });
    await page.getByText('É necessário adicionar pelo menos uma caixa e um item.').waitFor();
    expect(await page.getByRole('button', { name: 'Continuar' }).isDisabled()).toBe(true);
    await addItem(page, { code: 'pinca-0101', name: 'Pinça Kelly', type: 'Pinça', gross: 0.4 });
    // A light item: the reading falls to at most half of it once it is taken off.
    await addItem(page, { code: 'tesoura-0101', name: 'Tesoura Metzenbaum', type: 'Tesoura', gross: 0.15 });
    await page.getByText('Total de itens: 3').waitFor();
    expect(await toasts(page)).toContain('Item adicionado com sucesso!');
    await stack.screenshot(page, 'register-kit-items');
    await page.getByRole('button', { name: 'Continuar' }).click();

    await page.waitForURL(/step-6$/);
    await weigh(page, 5.2);
    await page.getByRole('button', { name: 'Finalizar' }).click();
    await page.waitForURL(/\/stock\/kits$/, { timeout: 60_000 });
    await expect.poll(() => toasts(page)).toContain('Kit criado com sucesso!');

    const [kit, ...others] = await kitsWithBarcode(code);
    expect(others).toHaveLength(0);
    expect(kit).toMatchObject({
      name: 'Kit Cardíaco',
      description: 'Instrumental de cardiologia',
      supplierDescription: 'CARD-7',
      doctor: 'Dra. Helena Prado',
      medicalSpecialty: { label: 'Cardiologia' },
      status: { id: 8 },
      location: { id: 1 },
      initialWeight: 5,
      initialWeightMeasures: [5],
      finalWeight: 5.2,
      finalWeightMeasures: [5.2],
    });
    const photo = kit.photo as { mime: string; width: number; height: number; formats: Record<string, unknown> };
    expect(photo.mime).toBe('image/png');
    expect(photo.width / photo.height).toBeCloseTo(16 / 9, 1);
    expect(Object.keys(photo.formats ?? {}).sort()).toEqual(['small', 'thumbnail']);

    const items = [...kit.kitItems!].sort((a, b) => Number(a.id) - Number(b.id));
    expect(items.map((item) => [item.name, item.isPackage, item.barcode ?? null, item.weight, item.weightMeasures])).toEqual([
      ['Caixa metálica', true, null, 1.5, [1.5]],
      ['Pinça Kelly', false, 'pinca-0101', 0.4, [0.4]],
      ['Tesoura Metzenbaum', false, 'tesoura-0101', 0.15, [0.15]],
    ]);
    expect(items[0]).toMatchObject({ packageType: { label: 'Caixa metálica' }, itemType: null });
    expect(items[1]).toMatchObject({ itemType: { label: 'Pinça' }, packageType: null });
    for (const item of items) expect((item.photo as { mime: string }).mime).toBe('image/png');

    const created = await createdEntries(kit.id);
    expect(created).toHaveLength(1);
    expect((await readKitsDatabase(page)).kits).toHaveLength(0);
    expect(await page.evaluate(() => localStorage.getItem('kit-barcode'))).toBeNull();
    await stack.screenshot(page, 'register-kit-done');
    await page.close();
  });

  it('resumes a registration that failed after the kit was saved, without a second kit or item', { timeout: 200_000 }, async () => {
    const code = '76656c6d-0202';
    const { page, saved } = await finalizeWithFailedItems(
      code,
      { name: 'Kit Vascular', description: 'Instrumental vascular', supplierDescription: 'VAS-2' },
      true,
    );
    await expect.poll(() => page.getByRole('button', { name: 'Finalizar' }).isEnabled()).toBe(true);
    await fetch(`${stack.serviceUrl}/__test/fail`, { method: 'DELETE' });

    await page.getByRole('button', { name: 'Finalizar' }).click();
    await page.waitForURL(/\/stock\/kits$/, { timeout: 60_000 });
    const kits = await kitsWithBarcode(code);
    expect(kits).toHaveLength(1);
    expect(kits[0].id).toBe(saved.id);
    expect(kits[0].kitItems!.map((item) => item.name).sort()).toEqual(['Bandeja', 'Pinça Allis']);
    expect(await createdEntries(saved.id)).toHaveLength(1);
    await page.close();
  });

  it(
    'resumes, after leaving the wizard, a registration whose item create failed after the kit was saved',
    { timeout: 300_000 },
    async () => {
      const code = '76656c6d-0707';
      const { page, saved } = await finalizeWithFailedItems(
        code,
        { name: 'Kit Vascular', description: 'Instrumental vascular', supplierDescription: 'VAS-7' },
        true,
      );

      // The operator leaves; later the wizard is opened again and the registration resumed.
      await page.goto(`${stack.pageUrl}/stock/kits`);
      await page.getByTestId('stock-list').waitFor();
      await page.goto(`${stack.pageUrl}/register/kit`);
      await page.getByText('Você deseja iniciar um novo cadastro?').waitFor();
      await page.getByRole('button', { name: 'Continuar' }).click();
      await page.waitForURL(/\/register\/kit\/step-2$/);
      await expect.poll(() => page.getByLabel('Nome').inputValue()).toBe('Kit Vascular');
      await page.getByLabel('Nome').fill('Kit Vascular II');
      // The kit this registration created is its own, not a duplicate.
      await page.getByRole('button', { name: 'Continuar' }).click();
      await page.waitForURL(/step-3$/);
      expect(await toasts(page)).not.toContain('Este Kit já existe');
      await takePhoto(page);
      await page.getByRole('button', { name: 'Continuar' }).click();
      await page.waitForURL(/step-4$/);
      await weigh(page, 3.2);
      await page.getByRole('button', { name: 'Continuar' }).click();
      await page.waitForURL(/step-5$/);
      await page.getByText('Total de itens: 2').waitFor();
      await page.getByRole('button', { name: 'Continuar' }).click();
      await page.waitForURL(/step-6$/);
      await weigh(page, 3.3);
      await page.getByRole('button', { name: 'Finalizar' }).click();
      await page.waitForURL(/\/stock\/kits$/, { timeout: 60_000 });

      const kits = await kitsWithBarcode(code);
      expect(kits.map((kit) => kit.id)).toEqual([saved.id]);
      expect(kits[0]).toMatchObject({ name: 'Kit Vascular II', initialWeight: 3.2, finalWeight: 3.3 });
      expect(kits[0].kitItems!.map((item) => item.name).sort()).toEqual(['Bandeja', 'Pinça Allis']);
      expect(await createdEntries(saved.id)).toHaveLength(1);
      expect((await readKitsDatabase(page)).kits).toHaveLength(0);
      await page.close();
    },
  );

  it(
    '"Iniciar novo" after a failed "Finalizar" deletes the kit it had saved, and its label starts afresh',
    { timeout: 200_000 },
    async () => {
      const code = '76656c6d-0808';
      const { page, saved } = await finalizeWithFailedItems(
        code,
        { name: 'Kit Torácico', description: 'Instrumental torácico', supplierDescription: 'TOR-8' },
        false,
      );
      await fetch(`${stack.serviceUrl}/__test/fail`, { method: 'DELETE' });
      await stack.clearBackendRequests();

      await page.goto(`${stack.pageUrl}/register/kit`);
      await page.getByText('Você deseja iniciar um novo cadastro?').waitFor();
      await page.getByRole('button', { name: 'Iniciar novo' }).click();
      await page.getByText('Você deseja iniciar um novo cadastro?').waitFor({ state: 'detached' });
      expect(await kitsWithBarcode(code)).toEqual([]);
      const deletes = (await stack.backendRequests()).filter((request) => request.method === 'DELETE').map((request) => request.path);
      expect(deletes).toEqual([`/api/kits/${saved.id}`]);
      expect((await readKitsDatabase(page)).kits).toHaveLength(0);

      await scan(page, code);
      await page.waitForURL(/\/register\/kit\/step-2$/);
      expect(await toasts(page)).not.toContain('QR Code já existe.');
      await page.close();
    },
  );

  it('reuses a kit whose create answer never came back', { timeout: 200_000 }, async () => {
    const code = '76656c6d-0303';
    const photo = await tinyPng();
    // The backend holds the kit already, as after a create whose answer was lost on the way.
    const earlier = await stack.invoke('save', {
      input: {
        entity: 'kits',
        body: {
          name: 'Kit Neuro',
          description: 'x',
          supplierDescription: 'x',
          doctor: 'x',
          barcode: code,
          medicalSpecialty: 1,
          sterilizationType: 1,
          status: 8,
          location: 1,
        },
      },
      token,
    });
    const earlierId = (earlier.value as { data: { id: number } }).data.id;
    const page = await openWizard('/register/kit/step-6', (seeded) =>
      seedKitsDatabase(
        seeded,
        {
          name: 'Kit Neuro',
          description: 'x',
          supplierDescription: 'x',
          doctor: 'x',
          medicalSpecialty: '1',
          sterilizationType: '1',
          barcode: code,
          photo,
          initialWeight: 2,
          initialWeightMeasures: [2],
        },
        [
          {
            name: 'Caixa',
            shortName: '',
            supplier: '',
            description: '',
            packageType: '1',
            isPackage: true,
            isImplantable: false,
            weight: 1,
            weightMeasures: [1],
            photo,
            amount: 0,
          },
        ],
      ),
    );
    await weigh(page, 2.0);
    await page.getByRole('button', { name: 'Finalizar' }).click();
    await page.waitForURL(/\/stock\/kits$/, { timeout: 60_000 });
    const kits = await kitsWithBarcode(code);
    expect(kits.map((kit) => kit.id)).toEqual([earlierId]);
    expect(kits[0].kitItems).toHaveLength(1);
    await page.close();
  });
});

describe('label checks', () => {
  it('refuses a foreign label and a code that a kit, a kit item or a loose item has, in any letter case', async () => {
    await stack.invoke('save', {
      input: {
        entity: 'kits',
        body: {
          name: 'Kit Mão',
          description: 'x',
          supplierDescription: 'x',
          doctor: 'x',
          barcode: '76656c6d-abc7',
          medicalSpecialty: 1,
          sterilizationType: 1,
        },
      },
      token,
    });
    await stack.invoke('save', { input: { entity: 'kit-items', body: { kit: 1, name: 'Afastador', barcode: '76656c6d-afa-1' } }, token });
    const page = await openWizard('/register-kit');
    await page.getByText('Cole a etiqueta no Kit e escaneie o QR Code para iniciar o cadastro.').waitFor();
    await scan(page, 'ABC-123');
    await expect.poll(() => toasts(page)).toContain('QR Code Inválido');
    const refusals = async () => (await shownToasts(page)).filter((text) => text === 'QR Code já existe.').length;
    // A kit's label, a kit in other letter case, a kit item in other letter case, a loose item.
    const taken = ['76656c6d00000001', '76656c6d-ABC7', '76656c6d-AFA-1', '76656c6d10000001'];
    for (const [index, code] of taken.entries()) {
      await scan(page, code);
      await expect.poll(refusals).toBe(index + 1);
    }
    expect(new URL(page.url()).pathname).toBe('/register-kit/step-1');
    expect(await page.evaluate(() => localStorage.getItem('kit-barcode'))).toBeNull();
    await page.close();
  });

  it('the data step keeps every field in place while its messages come and go', async () => {
    const page = await openWizard('/register-kit/step-2', (seeded) =>
      seeded.evaluate(() => localStorage.setItem('kit-barcode', '76656c6d-0555')),
    );
    const fields = [
      page.getByLabel('Nome'),
      page.getByLabel('Descrição', { exact: true }),
      page.getByLabel('Descrição do fornecedor'),
      page.getByLabel('Médico'),
      page.getByRole('combobox', { name: 'Especialidade médica' }),
      page.getByRole('combobox', { name: 'Tipo de esterilização' }),
      page.getByLabel('Código de barras'),
    ];
    // Where each field lies in the form (the screen may scroll to the first message).
    const form = page.locator('form');
    const tops = async () => {
      const formTop = (await form.boundingBox())!.y;
      return Promise.all(fields.map(async (field) => (await field.boundingBox())!.y - formTop));
    };
    await fields[0].waitFor();
    const before = await tops();
    await page.getByRole('button', { name: 'Continuar' }).click();
    await page.getByText('Médico é obrigatório').waitFor();
    await stack.screenshot(page, 'register-kit-messages');
    expect(await tops()).toEqual(before);
    // Typing clears the messages one by one, each field's as soon as it holds text.
    await fields[0].pressSequentially('Kit');
    await page.getByText('Nome é obrigatório').waitFor({ state: 'detached' });
    expect(await tops()).toEqual(before);
    await fields[2].pressSequentially('CARD-7');
    await page.getByText('Descrição do fornecedor é obrigatória').waitFor({ state: 'detached' });
    expect(await tops()).toEqual(before);
    await page.close();
  });

  it('the data step refuses a code that another kit has in other letter case', async () => {
    await stack.invoke('save', {
      input: {
        entity: 'kits',
        body: {
          name: 'Kit Mão',
          description: 'x',
          supplierDescription: 'x',
          doctor: 'x',
          barcode: '76656c6d-abc7',
          medicalSpecialty: 1,
          sterilizationType: 1,
        },
      },
      token,
    });
    // As when another kiosk registered the label while this one was on its first step.
    const page = await openWizard('/register-kit/step-2', (seeded) =>
      seeded.evaluate(() => localStorage.setItem('kit-barcode', '76656c6d-ABC7')),
    );
    await fillKitData(page, 'Kit Mão');
    await page.getByRole('button', { name: 'Continuar' }).click();
    await page.getByText('Este Kit já existe').waitFor();
    expect(new URL(page.url()).pathname).toBe('/register-kit/step-2');
    await stack.screenshot(page, 'register-kit-exists');
    await page.close();
  });

  it('refuses an item code that the kit, another of its items or any record in the backend has, in any letter case', async () => {
    const photo = await tinyPng();
    await stack.invoke('save', { input: { entity: 'kit-items', body: { kit: 1, name: 'Afastador', barcode: 'afastador-9' } }, token });
    const page = await openWizard('/register/kit/step-5', (seeded) =>
      seedKitsDatabase(seeded, { name: 'Kit Torácico', barcode: '76656c6d-0404', initialWeight: 2, initialWeightMeasures: [2] }, [
        {
          name: 'Pinça Kelly',
          shortName: '',
          supplier: '',
          description: '',
          itemType: '1',
          isPackage: false,
          isImplantable: false,
          weight: 0.3,
          weightMeasures: [0.3],
          photo,
          amount: 0,
          barcode: 'kelly-4',
        },
      ]),
    );
    await page.getByRole('button', { name: 'Novo item' }).click();
    await page.getByText('Cole a etiqueta no Item e escaneie o QR Code para iniciar o cadastro.').waitFor();
    const shown = async (text: string) => (await shownToasts(page)).filter((toast) => toast === text).length;
    await scan(page, 'KELLY-4');
    await expect.poll(() => shown('Esse QR Code já foi adicionado ao kit com o nome Pinça Kelly.')).toBe(1);
    // The kit's own label.
    await scan(page, '76656C6D-0404');
    await expect.poll(() => shown('Esse QR Code já foi adicionado ao kit com o nome Kit Torácico.')).toBe(1);
    // A kit item, a kit and a loose item in the backend, each in other letter case.
    for (const [index, code] of ['AFASTADOR-9', '76656C6D00000002', '76656C6D10000001'].entries()) {
      await scan(page, code);
      await expect.poll(() => shown('QR Code já existe.')).toBe(index + 1);
    }
    await scan(page, 'livre-4');
    await page.getByTestId('kit-item-wizard').getByText('Informações do item').waitFor();
    await page.close();
  });
});

describe('item changes and the photo', () => {
  it('an item changed into a box keeps no item type', async () => {
    const photo = await tinyPng();
    const page = await openWizard('/register/kit/step-5', (seeded) =>
      seedKitsDatabase(seeded, { name: 'Kit Torácico', barcode: '76656c6d-0505', initialWeight: 2, initialWeightMeasures: [2] }, [
        {
          name: 'Pinça Kelly',
          shortName: '',
          supplier: '',
          description: '',
          itemType: '1',
          isPackage: false,
          isImplantable: false,
          weight: 0.3,
          weightMeasures: [0.3],
          photo,
          amount: 0,
          barcode: 'kelly-5',
        },
      ]),
    );
    await page.getByRole('article').getByRole('button', { name: 'Editar' }).click();
    const wizard = page.getByTestId('kit-item-wizard');
    // An item with a code starts at its data.
    await wizard.getByText('Informações do item').waitFor();
    await wizard.getByRole('switch').click();
    await choose(page, 'Tipo de embalagem', 'Bandeja');
    await wizard.getByRole('button', { name: 'Salvar' }).click();
    await wizard.waitFor({ state: 'detached' });
    expect(await toasts(page)).toContain('Item atualizado com sucesso!');
    const [item] = (await readKitsDatabase(page)).kitItems as Record<string, unknown>[];
    expect(item).toMatchObject({ isPackage: true, packageType: '2', barcode: 'kelly-5' });
    expect(item).not.toHaveProperty('itemType');
    expect(await page.getByRole('button', { name: 'Continuar' }).isDisabled()).toBe(true);
    await page.close();
  });

  it('encodes the crop when a drag ends, not at every move', async () => {
    const page = await stack.newPage();
    await page.addInitScript(() => {
      const counts = { png: 0 };
      (window as unknown as { __encodes: typeof counts }).__encodes = counts;
      // eslint-disable-next-line @typescript-eslint/unbound-method -- called below with the canvas as this
      const original = HTMLCanvasElement.prototype.toDataURL;
      HTMLCanvasElement.prototype.toDataURL = function (this: HTMLCanvasElement, ...args: Parameters<typeof original>) {
        if (args[0] === 'image/png') counts.png++;
        return original.apply(this, args);
      };
    });
    const authUser = await stack.login(TEST_USERS.estoque);
    await stack.seedStorage(page, { config: settingsFor(TEST_USERS.estoque.location), authUser });
    await seedKitsDatabase(page, { name: 'Kit Foto', barcode: '76656c6d-0606' }, []);
    await page.goto(`${stack.pageUrl}/register/kit/step-3`);
    const encodes = () => page.evaluate(() => (window as unknown as { __encodes: { png: number } }).__encodes.png);
    await takePhoto(page);
    await expect.poll(encodes).toBe(1);
    const first = ((await readKitsDatabase(page)).kits[0] as { photo: string }).photo;
    expect(first).toMatch(/^data:image\/png;base64,/);

    // Below the touch screen's header and menu the picture may start low: bring the frame into view first.
    await page.locator('.cropper-crop-box').scrollIntoViewIfNeeded();
    const box = (await page.locator('.cropper-crop-box').boundingBox())!;
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    for (let step = 1; step <= 20; step++) await page.mouse.move(box.x + box.width / 2 - step * 2, box.y + box.height / 2);
    expect(await encodes()).toBe(1);
    await page.mouse.up();
    await expect.poll(encodes).toBe(2);
    await expect.poll(async () => ((await readKitsDatabase(page)).kits[0] as { photo: string }).photo).not.toBe(first);
    await page.close();
  });
});

// A small PNG as a data URL, drawn by the browser.
async function tinyPng(): Promise<string> {
  const page = await stack.newPage();
  await page.goto(`${stack.pageUrl}/__seed`);
  const url = await page.evaluate(() => {
    const canvas = document.createElement('canvas');
    canvas.width = 32;
    canvas.height = 18;
    const context = canvas.getContext('2d')!;
    context.fillStyle = '#0f766e';
    context.fillRect(0, 0, 32, 18);
    return canvas.toDataURL('image/png');
  });
  await page.close();
  return url;
}
