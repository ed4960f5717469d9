import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { settingsFor, startStack, TEST_USERS, type Stack } from './harness';
import { fixPageTime } from './fixtures/fixedTime';

// The kiosk's clock stands still on Monday 20 May 2024, 09:00 in São Paulo (UTC-3).
const ZONE = 'America/Sao_Paulo';
const NOW = new Date('2024-05-20T09:00:00-03:00');
const local = (text: string) => new Date(`${text}:00-03:00`).toISOString();

// Screens load on demand and the machine may be busy: wait for what a screen shows well beyond a second.
const poll = <T>(read: () => Promise<T> | T) => expect.poll(read, { timeout: 20_000, interval: 100 });

let stack: Stack;
let token: string;
const ids: Record<string, number> = {};

type Reply<T> = { data: T };
type Surgery = Record<string, unknown> & { id: number; name: string; kits?: { id: number }[] };

async function call<T>(command: string, input: Record<string, unknown>): Promise<T> {
  const answer = await stack.invoke(command, { input, ...(command === 'get' ? {} : { token }) });
  if (!answer.ok) throw new Error(`${command} ${JSON.stringify(input)} failed: ${JSON.stringify(answer.error)}`);
  return answer.value as T;
}

async function create(entity: string, body: Record<string, unknown>): Promise<number> {
  return (await call<Reply<{ id: number }>>('save', { entity, body })).data.id;
}

async function createSurgery(name: string, start: string, end: string, extra: Record<string, unknown> = {}) {
  return create('surgeries', {
    name,
    description: `Descrição de ${name}`,
    surgeryType: 1,
    medicalSpecialty: 1,
    department: 1,
    location: 5,
    mainDoctor: 'Dr. Paulo Lima',
    medicalTeam: ['Dra. Lia Souza'],
    startDate: local(start),
    endDate: local(end),
    notifyAt: local(start),
    kits: [],
    ...extra,
  });
}

async function readSurgery(id: number): Promise<Surgery> {
  return (await call<Reply<Surgery>>('get', { entity: 'surgeries', id: String(id), params: 'populate=kits' })).data;
}

async function surgeryNamed(name: string): Promise<Surgery | undefined> {
  const reply = await call<Reply<Surgery[]>>('get', {
    entity: 'surgeries',
    params: `filters[name][$eq]=${encodeURIComponent(name)}&populate=kits`,
  });
  return reply.data[0];
}

async function openAt(path: string, user: (typeof TEST_USERS)[keyof typeof TEST_USERS] = TEST_USERS.estoque): Promise<Page> {
  const page = await stack.newPage();
  await fixPageTime(page, NOW);
  const authUser = await stack.login(user);
  await stack.seedStorage(page, { config: settingsFor(user.location), authUser });
  await page.goto(stack.pageUrl + path);
  return page;
}

async function pickDay(page: Page, field: string, day: number, extraHours = 0) {
  await page.locator(`input[name="${field}"]`).click();
  const panel = page.locator('.p-datepicker:visible');
  await panel
    .locator('td:not(.p-datepicker-other-month) > span', { hasText: new RegExp(`^${day}$`) })
    .first()
    .click();
  for (let hour = 0; hour < extraHours; hour++) await panel.getByRole('button', { name: 'Próxima Hora' }).click();
  await panel.getByRole('button', { name: 'Confirmar' }).click();
  await panel.waitFor({ state: 'hidden' });
}

async function choose(page: Page, label: string, option: string) {
  await page.getByRole('combobox', { name: label }).click();
  await page.getByRole('option', { name: option }).click();
}

async function fillScheduling(page: Page, name: string) {
  await pickDay(page, 'startDate', 22);
  await page.getByLabel('Nome da Cirurgia').fill(name);
  await choose(page, 'Escolha um Tipo de Cirurgia', 'Eletiva');
  await page.getByLabel('Médico Principal').fill('Dr. Paulo Lima');
  await choose(page, 'Especialidade Médica', 'Ortopedia');
  const team = page.getByLabel('Equipe Médica');
  await team.fill('Dra. Lia Souza');
  await team.press('Enter');
  await page.getByLabel('Descrição da Cirurgia').fill('Prótese de joelho');
  await choose(page, 'Centro Cirúrgico', 'Centro Cirúrgico Norte');
  await choose(page, 'Sala', 'Sala Cirúrgica 1');
}

// The drafts of new reservations in the page's local database.
function newDrafts(page: Page): Promise<number> {
  return page.evaluate(
    () =>
      new Promise<number>((resolve, reject) => {
        const open = indexedDB.open('SurgeriesDatabase');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const count = open.result.transaction('surgeries').objectStore('surgeries').index('new').count(1);
          count.onerror = () => reject(count.error);
          count.onsuccess = () => {
            open.result.close();
            resolve(count.result);
          };
        };
      }),
  );
}

async function moveToTarget(page: Page, name: string) {
  await page.locator('.p-picklist-source-wrapper li', { hasText: name }).click();
  await page.getByRole('button', { name: 'Mover para o Destino', exact: true }).click();
}

function pickListNames(page: Page, side: 'source' | 'target') {
  return page.locator(`.p-picklist-${side}-wrapper li`).allTextContents();
}

beforeAll(async () => {
  stack = await startStack({ timezoneId: ZONE });
  token = ((await stack.login(TEST_USERS.estoque)) as { jwt: string }).jwt;
  // A second surgery centre with a room of its own; the clean area of the first must stay out of the room tree.
  ids.room2 = await create('locations', { name: 'Sala Cirúrgica 2', department: 2, module_role: 5 });
  ids.cardio = await create('kits', {
    name: 'Kit Cardio',
    description: 'Instrumental cardíaco',
    supplierDescription: 'CAR-1',
    doctor: 'Dr. Rui',
    barcode: '76656c6d00000003',
    medicalSpecialty: 1,
    sterilizationType: 1,
    status: 1,
    location: 3,
  });
  // Kit Ortopedia is booked around the new surgery's time; Kit Cardio only by a cancelled surgery.
  ids.booked = await createSurgery('Revisão de quadril', '2024-05-22T10:00', '2024-05-22T12:00', { kits: [2] });
  ids.cancelled = await createSurgery('Cirurgia desmarcada', '2024-05-22T09:00', '2024-05-22T10:00', {
    kits: [ids.cardio],
    isCancelled: true,
    cancellationReason: 'Paciente sem jejum',
  });
  // Late on the month's last day: already 1 June in UTC.
  ids.lastDay = await createSurgery('Plantão de sexta', '2024-05-31T21:00', '2024-05-31T23:00', { location: ids.room2, department: 2 });
  ids.fromApril = await createSurgery('Virada de mês', '2024-04-30T22:00', '2024-05-01T02:00');
  ids.june = await createSurgery('Primeiro de junho', '2024-06-01T10:00', '2024-06-01T11:00');
});

afterAll(async () => {
  await stack?.stop();
});

describe('reservation wizard', () => {
  it('schedules a surgery with the kits free at its time and logs their reservation', async () => {
    const page = await openAt('/schedule/new');
    await page.getByRole('button', { name: 'Continuar' }).waitFor();
    await fillScheduling(page, 'Artroplastia');
    // The end follows the start by the shortest surgery (30 minutes).
    await poll(() => page.locator('input[name="endDate"]').inputValue()).toBe('Qua, 22 de Maio de 2024 às 09:30');
    // The reminder an hour and a half ahead: two 15-minute steps past the preset hour.
    expect(await page.locator('input[name="timeToNotify"]').inputValue()).toBe('01:00');
    await page.locator('input[name="timeToNotify"]').click();
    const clock = page.locator('.p-datepicker:visible');
    for (let step = 0; step < 2; step++) await clock.getByRole('button', { name: 'Próximo Minuto' }).click();
    await clock.getByRole('button', { name: 'Confirmar' }).click();
    await clock.waitFor({ state: 'hidden' });
    expect(await page.locator('input[name="timeToNotify"]').inputValue()).toBe('01:30');
    await stack.screenshot(page, 'schedule-wizard-step1');
    await page.getByRole('button', { name: 'Continuar' }).click();

    await page.waitForURL(/\/schedule\/new\/step-2$/);
    await page.getByText('Kits disponíveis: ').waitFor();
    await poll(() => pickListNames(page, 'source')).toEqual(['Kit Laparoscopia', 'Kit Cardio']);
    await stack.screenshot(page, 'schedule-wizard-step2');
    expect(await page.getByRole('button', { name: 'Continuar' }).isDisabled()).toBe(true);
    // Back to the form: filled as left, without the offer to resume.
    await page.getByRole('button', { name: 'Voltar' }).click();
    await page.waitForURL(/\/schedule\/new\/step-1\/\?back$/);
    await poll(() => page.getByLabel('Nome da Cirurgia').inputValue()).toBe('Artroplastia');
    expect(await page.getByRole('alertdialog').count()).toBe(0);
    await page.getByRole('button', { name: 'Continuar' }).click();
    await page.waitForURL(/\/schedule\/new\/step-2$/);
    await poll(() => pickListNames(page, 'source')).toEqual(['Kit Laparoscopia', 'Kit Cardio']);
    for (const name of ['Kit Laparoscopia', 'Kit Cardio']) {
      await page.locator('.p-picklist-source-wrapper li', { hasText: name }).click();
      await page.getByRole('button', { name: 'Mover para o Destino', exact: true }).click();
    }
    await page.getByRole('button', { name: 'Continuar' }).click();

    await page.waitForURL(/\/schedule\/new\/step-3$/);
    await page.getByText('Centro Cirúrgico Norte').waitFor();
    for (const text of [
      'Sala Cirúrgica 1',
      'Eletiva',
      'Dr. Paulo Lima',
      'Dra. Lia Souza',
      'Prótese de joelho',
      'Notificar 1 hora(s) e 30 minuto(s) antes da cirurgia',
    ])
      await page.getByText(text, { exact: true }).waitFor();
    await page.getByText('Quarta-feira, 22 de maio', { exact: true }).waitFor();
    await stack.screenshot(page, 'schedule-wizard-step3');
    await page.getByRole('button', { name: 'Voltar' }).click();
    await page.waitForURL(/\/schedule\/new\/step-2\?back$/);
    await poll(() => pickListNames(page, 'target')).toEqual(['Kit Laparoscopia', 'Kit Cardio']);
    await page.getByRole('button', { name: 'Continuar' }).click();
    await page.waitForURL(/\/schedule\/new\/step-3$/);
    await stack.clearBackendRequests();
    await page.getByRole('button', { name: 'Finalizar' }).click();
    await page.waitForURL(/\/schedule\/success$/);
    await page.getByText('Sucesso! O sistema registrou a reserva dos itens.').waitFor();
    // The flags travel with the create, so a service without field defaults stores false too.
    const creates = (await stack.backendRequests()).filter((r) => r.method === 'POST' && /^\/api\/surgeries\/?$/.test(r.path));
    expect(creates).toHaveLength(1);
    expect(creates[0].data).toMatchObject({ isCancelled: false, isChecked: false, kitsReleased: false, kits: expect.any(Array) });

    const saved = (await surgeryNamed('Artroplastia'))!;
    ids.created = saved.id;
    expect(saved).toMatchObject({
      startDate: local('2024-05-22T09:00'),
      endDate: local('2024-05-22T09:30'),
      notifyAt: local('2024-05-22T07:30'),
      mainDoctor: 'Dr. Paulo Lima',
      medicalTeam: ['Dra. Lia Souza'],
      description: 'Prótese de joelho',
      isCancelled: false,
      kitsReleased: false,
    });
    expect(saved.kits!.map((kit) => kit.id).sort()).toEqual([1, ids.cardio].sort());
    const full = await call<Reply<Surgery>>('get', {
      entity: 'surgeries',
      id: String(saved.id),
      params: 'populate=location,surgeryType,medicalSpecialty,department',
    });
    expect(full.data).toMatchObject({ location: { id: 5 }, surgeryType: { id: 1 }, medicalSpecialty: { id: 2 }, department: { id: 1 } });

    const logs = async () =>
      (
        await call<Reply<{ kit: { id: number }; newData: { id?: number } }[]>>('get', {
          entity: 'kit-logs',
          params: 'filters[kitLogType][code][$eq]=reservation&populate=kit,kitLogType',
        })
      ).data;
    await poll(async () => (await logs()).map((entry) => entry.kit.id).sort()).toEqual([1, ids.cardio].sort());
    expect((await logs()).every((entry) => entry.newData?.id === saved.id)).toBe(true);
    await page.close();
  });

  it('offers to resume a draft, and starts afresh on request', async () => {
    const page = await openAt('/schedule/new');
    await fillScheduling(page, 'Rascunho guardado');
    await page.getByRole('button', { name: 'Continuar' }).click();
    await page.waitForURL(/step-2$/);

    await page.goto(`${stack.pageUrl}/schedule/new`);
    const dialog = page.getByRole('alertdialog');
    await dialog.getByText('Você deseja iniciar um novo cadastro?').waitFor();
    await stack.screenshot(page, 'schedule-wizard-resume');
    await dialog.getByRole('button', { name: 'Continuar' }).click();
    await poll(() => page.getByLabel('Nome da Cirurgia').inputValue()).toBe('Rascunho guardado');

    await page.goto(`${stack.pageUrl}/schedule/new`);
    await page.getByRole('alertdialog').getByRole('button', { name: 'Iniciar novo' }).click();
    // The dialog closes once the draft is gone.
    await page.getByRole('alertdialog').waitFor({ state: 'detached' });
    await page.reload();
    await page.getByLabel('Nome da Cirurgia').waitFor();
    expect(await page.getByRole('alertdialog').count()).toBe(0);
    expect(await page.getByLabel('Nome da Cirurgia').inputValue()).toBe('');
    await page.close();
  });

  it('changes a surgery without writing back fields changed meanwhile, offering its own kits', async () => {
    const page = await openAt(`/schedule/edit/${ids.created}`);
    await poll(() => page.getByLabel('Nome da Cirurgia').inputValue()).toBe('Artroplastia');
    expect(await page.locator('input[name="timeToNotify"]').inputValue()).toBe('01:30');
    expect(await page.getByRole('alertdialog').count()).toBe(0);
    // Behind the wizard's back, the stock releases the kits and the centre checks them.
    await call('save', { entity: 'surgeries', id: String(ids.created), body: { kitsReleased: true, isChecked: true } });

    await page.getByLabel('Nome da Cirurgia').fill('Artroplastia total');
    await page.getByRole('button', { name: 'Continuar' }).click();
    await page.waitForURL(/step-2$/);
    await poll(() => pickListNames(page, 'target')).toEqual(['Kit Laparoscopia', 'Kit Cardio']);
    await page.getByRole('button', { name: 'Continuar' }).click();
    await page.waitForURL(/step-3$/);
    await page.getByRole('button', { name: 'Finalizar' }).click();
    await page.waitForURL(/\/schedule\/success$/);

    const saved = await readSurgery(ids.created);
    expect(saved).toMatchObject({ name: 'Artroplastia total', kitsReleased: true, isChecked: true, startDate: local('2024-05-22T09:00') });
    expect(saved.kits!.map((kit) => kit.id).sort()).toEqual([1, ids.cardio].sort());
    await page.close();
  });

  it('saves the room shown after a department switch, one draft for a double tap, and no kit booked meanwhile', async () => {
    const page = await openAt('/schedule/new');
    await page.getByRole('button', { name: 'Continuar' }).waitFor();
    await fillScheduling(page, 'Troca de centro');
    await pickDay(page, 'startDate', 23);
    // The room of the first centre goes with it, and the form does not take the empty room.
    await choose(page, 'Centro Cirúrgico', 'Centro Cirúrgico Sul');
    await poll(() => page.getByRole('combobox', { name: 'Sala' }).textContent()).toBe('Selecione uma opção');
    await page.getByRole('button', { name: 'Continuar' }).click();
    await page.getByText('O campo Sala de Cirurgia é obrigatório').waitFor();
    await stack.screenshot(page, 'schedule-wizard-room-cleared');
    expect(page.url()).toMatch(/\/schedule\/new\/step-1$/);
    await choose(page, 'Sala', 'Sala Cirúrgica 2');
    await page.getByRole('button', { name: 'Continuar' }).dblclick();

    await page.waitForURL(/\/schedule\/new\/step-2$/);
    await poll(() => pickListNames(page, 'source')).toEqual(['Kit Laparoscopia', 'Kit Ortopedia', 'Kit Cardio']);
    expect(await newDrafts(page)).toBe(1);
    for (const name of ['Kit Ortopedia', 'Kit Cardio']) await moveToTarget(page, name);
    // Another kiosk books Kit Cardio before this one reaches the summary.
    const other = await createSurgery('Reserva de outro quiosque', '2024-05-23T09:00', '2024-05-23T10:00', { kits: [ids.cardio] });
    await page.getByRole('button', { name: 'Continuar' }).click();

    await page.waitForURL(/\/schedule\/new\/step-3$/);
    await page.getByText('Centro Cirúrgico Sul', { exact: true }).waitFor();
    await page.getByText('Sala Cirúrgica 2', { exact: true }).waitFor();
    // Pressed before or after the summary learns of the booking (a disabled button takes no click): the save
    // checks the kits again.
    const finish = page.getByRole('button', { name: 'Finalizar' });
    await finish.click({ force: true });
    const taken = page
      .getByRole('alert')
      .filter({ hasText: 'Estes kits não estão mais disponíveis no horário da cirurgia: Kit Cardio. Volte e escolha os kits novamente.' });
    await taken.waitFor();
    await taken.scrollIntoViewIfNeeded();
    await stack.screenshot(page, 'schedule-wizard-kit-taken');
    expect(await finish.isDisabled()).toBe(true);
    expect(await surgeryNamed('Troca de centro')).toBeUndefined();

    await page.getByRole('button', { name: 'Voltar' }).click();
    await page.waitForURL(/\/schedule\/new\/step-2\?back$/);
    await poll(() => pickListNames(page, 'target')).toEqual(['Kit Ortopedia']);
    expect(await pickListNames(page, 'source')).toEqual(['Kit Laparoscopia']);
    await page.getByRole('button', { name: 'Continuar' }).click();
    await page.waitForURL(/\/schedule\/new\/step-3$/);
    await poll(() => finish.isEnabled()).toBe(true);
    expect(await page.getByRole('alert').count()).toBe(0);
    await finish.click();
    await page.waitForURL(/\/schedule\/success$/);

    const saved = (await surgeryNamed('Troca de centro'))!;
    expect(saved.kits!.map((kit) => kit.id)).toEqual([2]);
    const full = await call<Reply<Surgery>>('get', { entity: 'surgeries', id: String(saved.id), params: 'populate=location,department' });
    expect(full.data).toMatchObject({ location: { id: ids.room2 }, department: { id: 2 } });
    // The save forgot the one draft: a new reservation starts without the offer to resume.
    expect(await newDrafts(page)).toBe(0);
    await call('delete', { entity: 'surgeries', id: String(other) });
    await page.close();
  });
});

describe('surgery agenda', () => {
  async function eventTitles(page: Page) {
    return page.locator('.rbc-event-content, .rbc-agenda-event-cell').allInnerTexts();
  }

  it('shows every surgery of the visible range in month, week, day and list views', async () => {
    const page = await openAt('/schedule?date=2024-05-22');
    await page.locator('.rbc-toolbar-label', { hasText: 'maio de 2024' }).waitFor();
    // Once the tree arrives every room is chosen; the clean area is not a room.
    await poll(() => new URL(page.url()).searchParams.get('locations')).toBe(`5,${ids.room2}`);
    const tree = page.locator('.rooms-tree');
    await tree.getByText('Centro Cirúrgico Sul').waitFor();
    for (const name of ['Centro Cirúrgico Norte', 'Centro Cirúrgico Sul'])
      await tree.locator('.p-treenode', { hasText: name }).first().locator('.p-tree-toggler').first().click();
    await tree.getByText('Sala Cirúrgica 2').waitFor();
    expect(await tree.locator('.p-treenode-label').allTextContents()).toEqual([
      'Centro Cirúrgico Norte',
      'Sala Cirúrgica 1',
      'Centro Cirúrgico Sul',
      'Sala Cirúrgica 2',
    ]);

    // The day before the month, the month's last day and the grid's day of the next month all show.
    await poll(() => eventTitles(page)).toEqual(expect.arrayContaining(['Virada de mês', 'Plantão de sexta', 'Primeiro de junho']));
    await page.locator('.rbc-toolbar').scrollIntoViewIfNeeded();
    await stack.screenshot(page, 'schedule-agenda-month');

    await page.getByRole('button', { name: 'Semana', exact: true }).click();
    await poll(() => eventTitles(page)).toEqual(
      expect.arrayContaining(['Revisão de quadril', 'Cirurgia desmarcada', 'Artroplastia total']),
    );
    expect(await eventTitles(page)).not.toContain('Plantão de sexta');
    const cancelled = page.locator('.rbc-event', { hasText: 'Cirurgia desmarcada' });
    expect(await cancelled.evaluate((element) => getComputedStyle(element).opacity)).toBe('0.5');
    expect(await page.locator('.rbc-toolbar-label').innerText()).toBe('19 – 25 de maio');
    await stack.screenshot(page, 'schedule-agenda-week');

    // A week across two months.
    await page.getByRole('button', { name: 'Próximo', exact: true }).click();
    await poll(() => new URL(page.url()).searchParams.get('date')).toBe('2024-05-29');
    await page.locator('.rbc-toolbar-label', { hasText: '26 de maio – 1 de junho' }).waitFor();
    await poll(() => eventTitles(page)).toEqual(expect.arrayContaining(['Plantão de sexta', 'Primeiro de junho']));

    await page.getByRole('button', { name: 'Dia', exact: true }).click();
    await page.getByRole('button', { name: 'Próximo', exact: true }).click();
    await page.getByRole('button', { name: 'Próximo', exact: true }).click();
    await poll(() => new URL(page.url()).searchParams.get('date')).toBe('2024-05-31');
    await poll(() => eventTitles(page)).toEqual(['Plantão de sexta']);
    expect(await page.locator('.rbc-toolbar-label').innerText()).toBe('sexta-feira, 31 de mai.');
    await stack.screenshot(page, 'schedule-agenda-day');

    await page.goto(`${stack.pageUrl}/schedule?date=2024-05-20&locations=5,${ids.room2}`);
    await page.getByRole('button', { name: 'Programação' }).click();
    await poll(() => eventTitles(page)).toEqual(
      expect.arrayContaining(['Revisão de quadril', 'Artroplastia total', 'Plantão de sexta', 'Primeiro de junho']),
    );
    await stack.screenshot(page, 'schedule-agenda-list');
    await page.close();
  });

  it('reads the room choice and a wrong date from the address', async () => {
    const page = await openAt('/schedule?date=2024-13-45&locations=abc');
    await page.locator('.rbc-toolbar-label', { hasText: 'maio de 2024' }).waitFor();
    await poll(() => new URL(page.url()).searchParams.get('locations')).toBe(`5,${ids.room2}`);

    // Unchecking a whole centre leaves its rooms out.
    await stack.clearBackendRequests();
    await page.locator('.p-treenode', { hasText: 'Centro Cirúrgico Sul' }).locator('.p-checkbox').first().click();
    await poll(() => new URL(page.url()).searchParams.get('locations')).toBe('5');
    await poll(() => eventTitles(page)).not.toContain('Plantão de sexta');
    // The agenda's reads, not the notification poller's, which reads surgeries too.
    const reads = (await stack.backendRequests())
      .filter((request) => request.path === '/api/surgeries')
      .map((request) => decodeURIComponent(request.query.replace(/\+/g, ' ')))
      .filter((query) => !query.includes('filters[notifyAt]'));
    expect(reads[reads.length - 1]).toContain('filters[location][$in]=5&filters[startDate]');
    await page.close();
  });

  it('opens a linked surgery, hides changes for a past one and deletes a future one', async () => {
    const past = await openAt(`/schedule/${ids.fromApril}?date=2024-05-01`);
    const pastDialog = past.getByRole('dialog').filter({ hasText: 'Geral' });
    await pastDialog.getByText('Virada de mês', { exact: true }).waitFor();
    expect(await pastDialog.getByRole('button', { name: 'Editar reserva' }).count()).toBe(0);
    await past.close();

    const page = await openAt(`/schedule/${ids.june}?date=2024-06-01`);
    const dialog = page.getByRole('dialog').filter({ hasText: 'Geral' });
    await dialog.getByText('Primeiro de junho', { exact: true }).waitFor();
    await dialog.getByText('Notificar no início da cirurgia').waitFor();
    await stack.screenshot(page, 'schedule-agenda-dialog');
    await dialog.getByRole('button', { name: 'Excluir reserva' }).click();
    const confirm = page.getByRole('dialog').filter({ hasText: 'Excluir Reserva' });
    await confirm.getByText('Essa exclusão deletará toda a reserva, deseja continuar?').waitFor();
    await confirm.getByRole('button', { name: 'Sim' }).click();
    await page.getByText('Reserva deletada com sucesso!').waitFor();
    await poll(() => eventTitles(page)).not.toContain('Primeiro de junho');
    expect(await surgeryNamed('Primeiro de junho')).toBeUndefined();
    await page.close();
  });
});

describe('surgery cancellation', () => {
  it('keeps the dialog open with an error when the save fails, then cancels with the reason and leaves the kits alone', async () => {
    const id = await createSurgery('Para cancelar', '2024-05-20T15:00', '2024-05-20T17:00', { kits: [2], isChecked: true });
    const logsOfKit = async () =>
      (
        await call<{ meta: { pagination: { total: number } } }>('get', {
          entity: 'kit-logs',
          params: 'filters[kit][$eq]=2&pagination[pageSize]=0',
        })
      ).meta.pagination.total;
    const logsBefore = await logsOfKit();

    const page = await openAt('/surgery-room', TEST_USERS.sala);
    await page
      .getByTestId('surgeries-upcoming')
      .getByRole('link', { name: /Para cancelar/ })
      .getByRole('button', { name: 'Opções' })
      .click();
    await page.getByRole('menuitem', { name: 'Cancelar' }).click();
    const dialog = page.getByRole('dialog').filter({ hasText: 'Você tem certeza que deseja cancelar essa cirurgia?' });
    const reason = dialog.getByPlaceholder('Informe o motivo do cancelamento');
    await reason.fill('Paciente');
    expect(await dialog.getByRole('button', { name: 'Cancelar Cirurgia' }).isDisabled()).toBe(true);
    await reason.fill('Paciente sem jejum');
    await stack.screenshot(page, 'schedule-cancel-dialog');

    await fetch(`${stack.serviceUrl}/__test/fail`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ method: 'PUT', path: `/api/surgeries/${id}`, status: 500 }),
    });
    await dialog.getByRole('button', { name: 'Cancelar Cirurgia' }).click();
    await page.getByText('Não foi possível cancelar a cirurgia. Tente novamente.').waitFor();
    expect(await reason.inputValue()).toBe('Paciente sem jejum');
    expect((await readSurgery(id)).isCancelled).toBe(false);

    const reloaded = page.waitForEvent('load');
    await dialog.getByRole('button', { name: 'Cancelar Cirurgia' }).click();
    await reloaded;
    // The confirmation is shown by the page loaded again, not swept away with the old one.
    await page.getByText('Cirurgia cancelada com sucesso!').waitFor();
    await poll(async () => (await readSurgery(id)).isCancelled).toBe(true);
    const saved = await readSurgery(id);
    expect(saved.cancellationReason).toBe('Paciente sem jejum');
    expect(saved.kits!.map((kit) => kit.id)).toEqual([2]);
    // The page is loaded again and the room's list leaves the cancelled surgery out.
    await page.getByText('Selecione uma cirurgia para ver detalhes.').waitFor();
    await poll(() => page.getByText('Para cancelar').count()).toBe(0);
    expect(await logsOfKit()).toBe(logsBefore);
    await page.close();
  });
});
