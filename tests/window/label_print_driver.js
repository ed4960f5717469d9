// Loaded by kiosk-print-probe before the product's page: signs an Inspection kiosk in, then works
// through an inspection as an operator would (scan, items, weighing) and presses the label's print
// button. Each stage is reported to the probe as a "probe_step" call.
(() => {
  const BARCODE = '76656c6d00000001';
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
    print.click();
    report('print pressed');
  }
  window.addEventListener('DOMContentLoaded', () => inspect().catch((error) => report(`failed: ${error.message}`)));
})();
