// Prints the size of each file of the page build, plain and compressed (gzip and Brotli).
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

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
