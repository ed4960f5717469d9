import fs from 'node:fs';
import path from 'node:path';
import type { Plugin } from 'vite';

export function filesContaining(dir: string, needle: string): string[] {
  const hits: string[] = [];
  const bytes = Buffer.from(needle, 'utf8');
  for (const entry of fs.readdirSync(dir, { withFileTypes: true, recursive: true })) {
    if (!entry.isFile()) continue;
    const file = path.join(entry.parentPath, entry.name);
    if (fs.readFileSync(file).includes(bytes)) hits.push(path.relative(dir, file));
  }
  return hits;
}

// The backend service key belongs to the native side only: fail the build if it leaked into the page.
export function secretGuard(secret: string | undefined): Plugin {
  let outDir = 'dist';
  return {
    name: 'kiosk-secret-guard',
    apply: 'build',
    configResolved(config) {
      outDir = path.resolve(config.root, config.build.outDir);
    },
    closeBundle() {
      if (!secret) return;
      const hits = filesContaining(outDir, secret);
      if (hits.length > 0) throw new Error(`the service key appears in the page build: ${hits.join(', ')}`);
    },
  };
}
