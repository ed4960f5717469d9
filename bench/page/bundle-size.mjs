// Prints the size of each file of the page build, plain and compressed (gzip and Brotli), then the
// script the first screen (settings or login) loads, against its goal, and the largest chunk.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const FIRST_SCREEN_GOAL = 1.2e6; // bytes of plain script

const dist = path.resolve(import.meta.dirname, '../../ui/dist');
if (!fs.existsSync(dist)) {
  console.error(`no page build at ${dist}; run npm run build in ui/`);
  process.exit(1);
}

const rows = [];
for (const entry of fs.readdirSync(dist, { withFileTypes: true, recursive: true })) {
  if (!entry.isFile()) continue;
  const file = path.join(entry.parentPath, entry.name);
  const bytes = fs.readFileSync(file);
  rows.push({
    file: path.relative(dist, file),
    plain: bytes.length,
    gzip: zlib.gzipSync(bytes, { level: 9 }).length,
    brotli: zlib.brotliCompressSync(bytes).length,
  });
}
rows.sort((a, b) => b.plain - a.plain);
const kb = (n) => (n / 1024).toFixed(1).padStart(9);
console.log(`${'file'.padEnd(58)}${'plain KiB'.padStart(10)}${'gzip KiB'.padStart(10)}${'br KiB'.padStart(10)}`);
for (const row of rows) console.log(`${row.file.padEnd(58)}${kb(row.plain)} ${kb(row.gzip)} ${kb(row.brotli)}`);
const sum = (key, filter = () => true) => rows.filter(filter).reduce((total, row) => total + row[key], 0);
const code = (row) => /\.(js|css|html)$/.test(row.file);
console.log(`\nscript+style+html: plain ${kb(sum('plain', code))} KiB, gzip ${kb(sum('gzip', code))} KiB, brotli ${kb(sum('brotli', code))} KiB`);
console.log(`everything:        plain ${kb(sum('plain'))} KiB, gzip ${kb(sum('gzip'))} KiB, brotli ${kb(sum('brotli'))} KiB`);

// The first screen's script: the document's module script and every chunk it imports statically,
// transitively. Chunks the document links for preloading (the face library: the page waits for
// the face networks before it draws) arrive alongside and are counted apart.
const html = fs.readFileSync(path.join(dist, 'index.html'), 'utf8');
const attribute = (tag, name) => tag.match(new RegExp(`\\s${name}\\s*=\\s*"([^"]*)"`))?.[1];
const keyOf = (src) => src.replace(/^\.?\//, '');
const entries = [...html.matchAll(/<script\b[^>]*>/g)]
  .map(([tag]) => tag)
  .filter((tag) => attribute(tag, 'type') === 'module' && attribute(tag, 'src'))
  .map((tag) => keyOf(attribute(tag, 'src')));
const preloaded = [...html.matchAll(/<link\b[^>]*>/g)]
  .map(([tag]) => tag)
  .filter((tag) => attribute(tag, 'rel') === 'modulepreload')
  .map((tag) => keyOf(attribute(tag, 'href')));

function staticClosure(starts) {
  const seen = new Set();
  const visit = (key) => {
    if (seen.has(key)) return;
    seen.add(key);
    const text = fs.readFileSync(path.join(dist, key), 'utf8');
    // `import{a}from"./x.js"`, `import"./x.js"`, `export{a}from"./x.js"`; never `import("./x.js")`.
    for (const [, target] of text.matchAll(/(?:\bfrom|\bimport)\s*["'](\.\/[^"']+\.js)["']/g)) {
      visit(path.posix.join(path.posix.dirname(key), target));
    }
  };
  starts.forEach(visit);
  return seen;
}

const size = (key) => fs.statSync(path.join(dist, key)).size;
const mb = (n) => `${(n / 1e6).toFixed(2)} MB`;
const pageScript = staticClosure(entries);
const alongside = [...staticClosure(preloaded)].filter((key) => !pageScript.has(key));
const pageBytes = [...pageScript].reduce((total, key) => total + size(key), 0);
const alongsideBytes = alongside.reduce((total, key) => total + size(key), 0);
const scripts = rows.filter((row) => row.file.endsWith('.js'));
const largest = scripts[0];

console.log(`\nfirst screen, page script: ${mb(pageBytes)} plain in ${pageScript.size} files (goal at most ${mb(FIRST_SCREEN_GOAL)}: ${pageBytes <= FIRST_SCREEN_GOAL ? 'met' : 'NOT met'}; ${(pageBytes / FIRST_SCREEN_GOAL).toFixed(2)} of it)`);
console.log(`  loaded alongside before the first draw (preloaded): ${mb(alongsideBytes)} plain (${alongside.join(', ') || 'none'})`);
console.log(`  together: ${mb(pageBytes + alongsideBytes)} plain`);
console.log(`largest chunk: ${largest ? `${largest.file} ${mb(largest.plain)} plain` : 'none'}; ${scripts.length} script files in all`);
