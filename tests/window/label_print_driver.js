// Loaded by kiosk-print-probe before the product's page: signs an Inspection kiosk in, then works
// through an inspection as an operator would (scan, items, weighing) and presses the label's print
// button three times, waiting each time for the shell to tell the page how the dialog ended. Then
// it shows where the menu's "Inspeção" is, for the test to tap it and scan the next kit with the
// real keyboard, and follows the page's address from that scan on. Each stage is reported to the
// probe as a "probe_step" call.
(() => {
  const BARCODE = '76656c6d00000001';
  const PRINTS = 3;
  const channel = window.webkit.messageHandlers.kiosk;
  const report = (step) => channel.postMessage({ id: 0, command: 'probe_step', args: { step } });

  const location = {
    id: 2,
    name: 'Inspection',
    department: { id: 3, name: 'Central de Material Esterilizado' },
    module_role: {
      modules: [{ name: 'Inspeção', url: '/inspection', icon: 'package-check' }],
      always_connected: true,
      is_clean_area: false,
      has_balance: true,
      is_surgery_room: false,
    },
  };
  localStorage.setItem('config', JSON.stringify({ kelto_type: 'FULL', location: '2', department: '3', inactivity_minutes: 10, notification_seconds: 60 }));
  localStorage.setItem('authUser', JSON.stringify({ jwt: 'probe-token', user: { id: 5, name: 'Ivo Inspeção', email: 'ivo@hospital.test', location } }));
  history.replaceState(null, '', '/inspection');

  // Every address the page's router goes to, once the next scan starts.
  let addresses;
  for (const kind of ['pushState', 'replaceState']) {
    const original = history[kind].bind(history);
    history[kind] = (state, title, url) => {
      if (addresses && url !== undefined) addresses.push(`${kind === 'pushState' ? 'push' : 'replace'} ${new URL(url, window.location.href).pathname}`);
      return original(state, title, url);
    };
  }

  // What the shell tells the page of each print, seen on its way to the page.
  const outcomes = [];
  let toPage;
  Object.defineProperty(window, '__kioskPrinted', {
    configurable: true,
    get: () => (toPage ? (outcome) => { outcomes.push(outcome); report(`print outcome ${outcome}`); toPage(outcome); } : undefined),
    set: (handler) => { toPage = handler; },
  });

  const until = (what, find, timeoutMs = 90000) =>
    new Promise((resolve, reject) => {
      const started = Date.now();
      const look = () => {
        const found = find();
        if (found) return resolve(found);
        if (Date.now() - started > timeoutMs) return reject(new Error(`no ${what} on the screen`));
        setTimeout(look, 100);
      };
      look();
    });
  const button = (text) => () =>
    [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === text && !b.disabled);
  const labelled = (label) => () => document.querySelector(`button[aria-label="${label}"]`);

  async function inspect() {
    await until('scan step', () => [...document.querySelectorAll('h2')].find((h) => h.textContent === 'Leitura do QR Code'));
    // The reader starts listening just after the step is drawn: scan again, as an operator
    // would, until the item list opens.
    let moveAll;
    for (let attempt = 1; !moveAll; attempt++) {
      for (const key of [...BARCODE, 'Enter']) window.dispatchEvent(new KeyboardEvent('keydown', { key }));
      moveAll = await until('move-all button', labelled('Mover Todos para o Destino'), attempt < 5 ? 3000 : 60000).catch(() => undefined);
      if (!moveAll && attempt >= 5) throw new Error('the scan never opened the item list');
    }
    report('scanned');
    moveAll.click();
    (await until('item list continue', button('Continuar'))).click();
    report('items checked');
    (await until('place prompt', button('Avançar'))).click();
    (await until('passed weighing', button('Continuar'))).click();
    report('weighed');
    const print = await until('print button', button('Imprimir Etiqueta'));
    report(`qr image ${document.querySelector('[data-testid="kit-label"] img[alt="QR Code"]') ? 'present' : 'missing'}`);
    for (let n = 1; n <= PRINTS; n++) {
      (await until('enabled print button', button('Imprimir Etiqueta'))).click();
      report(`print pressed ${n}`);
      await until(`outcome of print ${n}`, () => outcomes.length >= n);
      // A label that went to the printer moves the kit; its toast says the move is done.
      if (outcomes[n - 1] === 'printed' && !outcomes.slice(0, n - 1).includes('printed')) {
        await until('sterilization toast', () => document.body.textContent.includes('atribuído à Esterilização'));
      }
    }
    await until('print button free after the last print', button('Imprimir Etiqueta'));

    // The operator taps the menu's "Inspeção" (the test does, with the pointer) and scans the next kit.
    const menu = await until('menu entry', button('Inspeção'));
    const box = menu.getBoundingClientRect();
    report(`menu at ${Math.round(box.x + box.width / 2)} ${Math.round(box.y + box.height / 2)}`);
    await until('scan step after the tap', () => window.location.pathname === '/inspection/step-1');
    // The step's screen loads on demand: keys typed before it is drawn reach no code reader.
    await until('scan step drawn', () => document.body.textContent.includes('Escaneie o QR Code do kit para iniciar a inspeção.'));
    await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    addresses = [];
    report('ready for the next scan');
    await until("the next kit's items", () => document.body.textContent.toUpperCase().includes('AFASTADOR FARABEUF'), 60000);
    // The Enter of a scan used to press the tapped menu entry as well, which opened the scan step
    // again: the addresses gone through since the scan tell.
    report(`next kit at ${window.location.pathname} after ${addresses.join(', ')}`);
  }
  window.addEventListener('DOMContentLoaded', () => inspect().catch((error) => report(`failed: ${error.message}`)));
})();
