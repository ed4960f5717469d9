// Drives the product's kit photo step in the real window: seeds a signed-in stock kiosk with a
// registration in progress, takes a photo with the web engine's mock camera and reports the photo
// the page stored. Every wait ends in a report, so the host never waits for ever.
(() => {
  const SEEDED = '__camera_probe_seeded';
  const report = (value) => window.webkit.messageHandlers.kiosk.postMessage({ id: 1e9, command: 'report', args: value });
  const fail = (reason) => report({ error: String(reason) });

  const STORES = {
    kits: 'name, description, supplierDescription, medicalSpecialty, sterilizationType, initialWeight, initialWeightMeasures, finalWeight, finalWeightMeasures, photo, doctor, barcode, status',
    kitItems: 'name, shortName, supplier, description, itemType, packageType, isPackage, isImplantable, weight, weightMeasures, photo, amount, barcode',
  };

  function seed() {
    localStorage.clear();
    localStorage.setItem('config', JSON.stringify({
      kelto_type: 'LITE', balance_camera: '', login_camera: '', department: '', location: '3', qrcode_check: '',
      server_address: '', inactivity_minutes: 10, notification_seconds: 5, thermometer_dir_path: '',
    }));
    localStorage.setItem('authUser', JSON.stringify({
      jwt: 'probe-token',
      user: {
        id: 1, name: 'Sonda', email: 'sonda@hospital.test', user_media: null,
        location: { id: 3, name: 'Stock', department: { id: 3, name: 'CME' },
          module_role: { modules: [], always_connected: true, is_clean_area: false, has_balance: true, is_surgery_room: false } },
      },
    }));
    const open = indexedDB.open('KitsDatabase', 10);
    open.onupgradeneeded = () => {
      for (const [name, indexes] of Object.entries(STORES)) {
        const store = open.result.createObjectStore(name, { keyPath: 'id', autoIncrement: true });
        for (const index of indexes.split(',').map((text) => text.trim())) store.createIndex(index, index);
      }
    };
    open.onerror = () => fail('cannot open KitsDatabase: ' + open.error);
    open.onsuccess = () => {
      const transaction = open.result.transaction('kits', 'readwrite');
      transaction.objectStore('kits').put({ id: 1, name: 'Kit Janela', barcode: '76656c6d-9001' });
      transaction.oncomplete = () => {
        open.result.close();
        localStorage.setItem(SEEDED, '1');
        location.replace('/register/kit/step-3');
      };
    };
  }

  function storedPhoto() {
    return new Promise((resolve) => {
      const open = indexedDB.open('KitsDatabase');
      open.onerror = () => resolve(undefined);
      open.onsuccess = () => {
        const db = open.result;
        if (!db.objectStoreNames.contains('kits')) return resolve(undefined);
        const get = db.transaction('kits').objectStore('kits').get(1);
        get.onsuccess = () => {
          db.close();
          resolve(get.result && get.result.photo);
        };
        get.onerror = () => resolve(undefined);
      };
    });
  }

  // A frame of the mock camera with something drawn on it.
  function videoShows(video) {
    if (!video || video.readyState < 2 || video.videoWidth === 0) return false;
    const canvas = document.createElement('canvas');
    canvas.width = 16;
    canvas.height = 9;
    const context = canvas.getContext('2d');
    context.drawImage(video, 0, 0, 16, 9);
    const pixels = context.getImageData(0, 0, 16, 9).data;
    let sum = 0;
    for (let i = 0; i < pixels.length; i += 4) sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
    return sum > 16 * 9 * 30;
  }

  // The page's WebP encoder (the face photo's, where the canvas answers PNG) run in this window
  // on a camera frame: its compiled code comes from the page's assets under the page's policy.
  async function encoderStill(video) {
    const canvas = document.createElement('canvas');
    canvas.width = video.videoWidth;
    canvas.height = video.videoHeight;
    const context = canvas.getContext('2d');
    context.drawImage(video, 0, 0);
    const answer = canvas.toDataURL('image/webp', 0.92);
    const { default: encode } = await import(window.__cameraProbeWebpEncoder);
    const bytes = new Uint8Array(await encode(context.getImageData(0, 0, canvas.width, canvas.height), { quality: 92 }));
    let text = '';
    for (let at = 0; at < bytes.length; at += 0x8000) text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
    return { canvasAnswer: answer.slice(0, answer.indexOf(',')), webp: btoa(text) };
  }

  async function drive() {
    const started = Date.now();
    let clicked = false;
    let video = null;
    while (Date.now() - started < 90000) {
      await new Promise((resolve) => setTimeout(resolve, 250));
      const unavailable = document.querySelector('[data-testid="photo-capture"] [role="alert"]');
      if (unavailable) return fail('camera refused: ' + unavailable.textContent);
      video = document.querySelector('[data-testid="photo-capture"] video');
      if (!clicked) {
        const button = document.querySelector('button[aria-label="Fotografar"]');
        if (button && videoShows(video)) {
          button.click();
          clicked = true;
        }
        continue;
      }
      const photo = await storedPhoto();
      if (typeof photo === 'string' && photo.startsWith('data:')) {
        const still = await encoderStill(video).catch((error) => ({ encoderError: String(error) }));
        return report({ photo, videoWidth: video.videoWidth, videoHeight: video.videoHeight, ...still });
      }
    }
    fail(clicked ? 'no photo stored after the still' : 'the camera never showed a picture');
  }

  if (localStorage.getItem(SEEDED) !== '1') {
    seed();
  } else {
    localStorage.removeItem(SEEDED);
    window.addEventListener('load', () => drive().catch(fail));
  }
})();
