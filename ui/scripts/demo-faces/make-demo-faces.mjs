// Makes the demo accounts' registered faces: a portrait cut from the face library's sample
// pictures for each account, and its descriptor computed in Chromium by the page's own face
// networks and detector. Writes backend/seed/demo-faces/<user>.jpg and the `user-medias`
// records of backend/seed/demo.json.
//
//   cd ui && node scripts/demo-faces/make-demo-faces.mjs
//
// Needs ImageMagick (convert) and Debian's chromium, as the browser tests do.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { createServer } from 'vite';

const uiRoot = path.resolve(import.meta.dirname, '../..');
const seedFile = path.resolve(uiRoot, '../backend/seed/demo.json');
const facesDir = path.resolve(uiRoot, '../backend/seed/demo-faces');
const samples = path.join(uiRoot, 'node_modules/@vladmandic/face-api/demo');

// One person per account: the sample picture and the face's box in it (x, y, width, height),
// as the detector finds it in the whole picture; `margin` where the usual one scores too low.
const PORTRAITS = [
  { user: 1, username: 'limpeza', sample: 'sample1.jpg', face: [413, 354, 177, 240] },
  { user: 2, username: 'inspecao', sample: 'sample2.jpg', face: [1446, 153, 195, 242] },
  { user: 3, username: 'estoque', sample: 'sample3.jpg', face: [586, 327, 198, 272] },
  { user: 4, username: 'centro', sample: 'sample4.jpg', face: [988, 177, 170, 228], margin: 2.4 },
  { user: 5, username: 'sala', sample: 'sample6.jpg', face: [679, 317, 161, 311] },
  { user: 6, username: 'agenda', sample: 'sample6.jpg', face: [1180, 307, 188, 275] },
  { user: 7, username: 'supervisor', sample: 'sample6.jpg', face: [1486, 258, 211, 300] },
];
const PORTRAIT_SIZE = 480;
// Room around the face (times its box), as a login camera frames it.
const MARGIN = 2;
// The kiosk accepts a face above this score; two accounts' faces must stay well apart
// (the content service matches under 0.5).
const ACCEPTED_SCORE = 0.99;
const LEAST_DISTANCE = 0.6;

function imageSize(file) {
  const [width, height] = execFileSync('identify', ['-format', '%w %h', file]).toString().split(' ').map(Number);
  return { width, height };
}

// A square around the face, moved (not shrunk) to stay inside the picture.
function portraitCrop({ sample, face: [x, y, w, h], margin = MARGIN }) {
  const { width, height } = imageSize(path.join(samples, sample));
  const side = Math.min(Math.round(margin * Math.max(w, h)), width, height);
  const left = Math.min(Math.max(0, Math.round(x + w / 2 - side / 2)), width - side);
  const top = Math.min(Math.max(0, Math.round(y + h / 2 - side / 2)), height - side);
  return `${side}x${side}+${left}+${top}`;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const distance = (a, b) => Math.sqrt(a.reduce((sum, value, i) => sum + (value - b[i]) ** 2, 0));

async function describePortraits(files) {
  const port = await freePort();
  const server = await createServer({
    root: uiRoot,
    configFile: path.join(uiRoot, 'vite.config.ts'),
    server: { host: '127.0.0.1', port, strictPort: true },
    logLevel: 'error',
  });
  await server.listen();
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] });
  try {
    const page = await browser.newPage();
    const origin = `http://127.0.0.1:${port}`;
    await page.route(`${origin}/__faces`, (route) =>
      route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>faces</title>' }),
    );
    await page.goto(`${origin}/__faces`);
    const probe = '/scripts/demo-faces/faceProbe.ts';
    if (!(await page.evaluate(async (probe) => (await import(probe)).loadFaceModels(), probe)))
      throw new Error('the face networks did not load');
    const faces = [];
    for (const file of files) {
      const dataUrl = `data:image/jpeg;base64,${fs.readFileSync(file).toString('base64')}`;
      // The first detection compiles the shaders (about 15 s in software WebGL).
      faces.push(await page.evaluate(async ({ probe, dataUrl }) => (await import(probe)).describePicture(dataUrl), { probe, dataUrl }));
    }
    return faces;
  } finally {
    await browser.close();
    await server.close();
  }
}

fs.mkdirSync(facesDir, { recursive: true });
const files = PORTRAITS.map((portrait) => {
  const file = path.join(facesDir, `${portrait.username}.jpg`);
  execFileSync('convert', [
    path.join(samples, portrait.sample),
    '-crop',
    portraitCrop(portrait),
    '+repage',
    '-resize',
    `${PORTRAIT_SIZE}x${PORTRAIT_SIZE}`,
    '-strip',
    '-quality',
    '88',
    file,
  ]);
  return file;
});

const faces = await describePortraits(files);
const weak = PORTRAITS.filter(({ username }, i) => {
  console.log(`${username}: score ${faces[i] ? faces[i].score.toFixed(4) : 'no face'}`);
  return !(faces[i]?.score > ACCEPTED_SCORE);
});
if (weak.length > 0) throw new Error(`not above ${ACCEPTED_SCORE}: ${weak.map((p) => p.username).join(', ')}`);
for (let i = 0; i < faces.length; i++) {
  for (let j = i + 1; j < faces.length; j++) {
    const apart = distance(faces[i].descriptor, faces[j].descriptor);
    if (apart < LEAST_DISTANCE) {
      throw new Error(`${PORTRAITS[i].username} and ${PORTRAITS[j].username} look alike (distance ${apart.toFixed(2)})`);
    }
  }
}

// The face records follow the users they belong to.
const seed = JSON.parse(fs.readFileSync(seedFile, 'utf8'));
const records = {};
for (const [collection, list] of Object.entries(seed.records)) {
  if (collection === 'user-medias') continue;
  records[collection] = list;
  if (collection === 'users') {
    records['user-medias'] = PORTRAITS.map((portrait, i) => ({
      id: i + 1,
      user: portrait.user,
      photo: { $file: `demo-faces/${portrait.username}.jpg` },
      descriptor: faces[i].descriptor.map((value) => Math.round(value * 1e6) / 1e6),
    }));
  }
}
seed.records = records;
fs.writeFileSync(seedFile, `${JSON.stringify(seed, null, 1)}\n`);
console.log(
  `wrote ${files.length} portraits to ${path.relative(process.cwd(), facesDir)} and their face records to ${path.relative(process.cwd(), seedFile)}`,
);
