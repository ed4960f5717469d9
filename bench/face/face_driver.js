// Runs in the kiosk page before the page's own script, in Chromium and in the real window alike.
// The login camera becomes a still face photo; the face-login dialog is opened as soon as the
// login screen shows and again after each hand-over, and every detection pass the page records on
// its timeline is reported, until PASSES of them have found the face.
// Set beforehand in window.__faceBench: photo (an address of the photo), withoutWasm (hides
// WebAssembly from the page, so it runs on the backend it had before), settle (each opening's
// camera shows black for its first 1.5 s, as a real camera starts, so the face is found by a pass
// after the opening's first), passes, report(result).
(() => {
  const bench = window.__faceBench;
  if (!bench) return;
  const passes = bench.passes || 11;
  if (bench.withoutWasm) {
    try {
      delete window.WebAssembly;
    } catch {
      window.WebAssembly = undefined;
    }
  }
  localStorage.removeItem('authUser');
  localStorage.setItem(
    'config',
    JSON.stringify({
      kelto_type: 'LITE', balance_camera: '', login_camera: '', department: '', location: '3', qrcode_check: '',
      server_address: '', inactivity_minutes: 10, notification_seconds: 5, thermometer_dir_path: '',
    }),
  );

  // The camera: the photo drawn on one canvas, redrawn so its stream keeps delivering frames. Each
  // opening gets a copy of that stream, which the page stops when the dialog closes; the engine then
  // need not set up a capture anew, which the window's engine could not do while the last one closed.
  const SETTLE_MS = 1500;
  let blackUntil = 0;
  const photo = new Image();
  photo.src = bench.photo;
  let camera;
  const stillCamera = async () => {
    if (bench.settle) blackUntil = performance.now() + SETTLE_MS;
    camera ??= photo.decode().then(() => {
      const canvas = document.createElement('canvas');
      canvas.width = photo.naturalWidth;
      canvas.height = photo.naturalHeight;
      const context = canvas.getContext('2d');
      const draw = () => {
        if (performance.now() >= blackUntil) context.drawImage(photo, 0, 0);
        else context.fillRect(0, 0, canvas.width, canvas.height);
      };
      draw();
      const stream = canvas.captureStream(15);
      setInterval(draw, 66);
      return stream;
    });
    return (await camera).clone();
  };
  Object.defineProperty(MediaDevices.prototype, 'getUserMedia', { value: stillCamera, configurable: true, writable: true });

  const seen = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      if (entry.name === 'kiosk:face-pass') seen.push({ start: entry.startTime, duration: entry.duration, opening: opened, ...entry.detail });
    }
  }).observe({ type: 'measure', buffered: true });

  const faceButton = () => [...document.querySelectorAll('button')].find((button) => button.textContent.trim() === 'Login por Face ID');
  const capture = () => document.querySelector('[data-testid="face-capture"]');
  const started = Date.now();
  const LIMIT_MS = 900_000;
  let opened = 0;
  let foundAtOpening = 0;

  // What WebGL says it draws with, as the page's backend choice reads it.
  function renderer() {
    const gl = document.createElement('canvas').getContext('webgl', { failIfMajorPerformanceCaveat: true });
    if (!gl) return 'none without a major performance caveat';
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    const text = `${gl.getParameter(gl.RENDERER)}; unmasked: ${info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : 'not offered'}`;
    gl.getExtension('WEBGL_lose_context')?.loseContext();
    return text;
  }

  function finish(error) {
    const faces = seen.filter((pass) => pass.face);
    const first = faces[0];
    const later = faces.slice(1, passes).map((pass) => pass.duration);
    bench.report({
      error,
      backend: first ? first.backend : undefined,
      // From the start of the first pass to the end of the first one that found the face.
      first: first ? first.start + first.duration - seen[0].start : undefined,
      firstPassStarted: seen.length ? seen[0].start : undefined,
      later,
      // Where the first pass's time went, as the page records it: its wait for the backend.
      firstBackendWait: seen.length ? seen[0].backendWaitMs : undefined,
      // The first pass of each opening after the first, face or not: what an opening's start adds.
      openingFirstPasses: seen.filter((pass, index) => pass.opening > 1 && seen[index - 1]?.opening !== pass.opening).map((pass) => pass.duration),
      passesWithoutFace: seen.filter((pass) => !pass.face).length,
      openings: opened,
      renderer: renderer(),
      webAssembly: typeof WebAssembly,
    });
  }

  function step() {
    if (Date.now() - started > LIMIT_MS) return finish(`only ${seen.filter((pass) => pass.face).length} faces found in time`);
    if (seen.filter((pass) => pass.face).length >= passes) return finish();
    const button = faceButton();
    const found = seen.filter((pass) => pass.face).length;
    if (!capture() && button && !button.disabled) {
      opened += 1;
      foundAtOpening = found;
      button.click();
    } else if (capture() && found > foundAtOpening) {
      // The face of this opening is found: close the dialog where the page has not yet.
      const close = [...document.querySelectorAll('[role="dialog"] button')].find((b) => /close|fechar/i.test(b.getAttribute('aria-label') || ''));
      if (close) close.click();
    }
    setTimeout(step, 50);
  }
  window.addEventListener('load', () => {
    console.info(`face bench: WebGL renderer ${renderer()}, WebAssembly ${typeof WebAssembly}`);
    step();
  });
})();
