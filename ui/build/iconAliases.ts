import fs from 'node:fs';
import path from 'node:path';
import type { Plugin } from 'vite';

export const ICON_ALIASES_MODULE = 'virtual:kiosk-icon-aliases';

const exportLine = /export\s*\{([^}]*)\}\s*from\s*'([^']+)'/g;

function exportsByFile(source: string): Map<string, string[]> {
  const byFile = new Map<string, string[]>();
  for (const [, names, file] of source.matchAll(exportLine)) {
    const exported = names!.split(',').map((part) => part.trim().replace(/^default\s+as\s+/, '')).filter(Boolean);
    byFile.set(path.posix.basename(file!), exported);
  }
  return byFile;
}

// The icon set's older names for its icons ("Home" for "House"), from the package's main module,
// which lists every name of each icon. Names that only add "Icon" or "Lucide" are left out: the
// page strips those itself.
export function iconAliasTable(mainModule: string, iconIndex: string): Record<string, string> {
  const canonical = new Map<string, string>();
  for (const [file, names] of exportsByFile(iconIndex)) if (names[0]) canonical.set(file, names[0]);
  const aliases: Record<string, string> = {};
  for (const [file, names] of exportsByFile(mainModule)) {
    const name = canonical.get(file);
    if (!name) continue;
    for (const alias of names) {
      if (alias === name || alias.endsWith('Icon') || alias.startsWith('Lucide')) continue;
      aliases[alias] = name;
    }
  }
  return aliases;
}

// Serves the table as a module, so it goes wherever the icon set goes (an on-demand chunk).
export function iconAliases(packageDir: string): Plugin {
  const resolvedId = `\0${ICON_ALIASES_MODULE}`;
  return {
    name: 'kiosk-icon-aliases',
    resolveId: (id) => (id === ICON_ALIASES_MODULE ? resolvedId : undefined),
    load(id) {
      if (id !== resolvedId) return undefined;
      const read = (file: string) => fs.readFileSync(path.join(packageDir, 'dist/esm', file), 'utf8');
      const table = iconAliasTable(read('lucide-react.mjs'), read('icons/index.mjs'));
      return `export default ${JSON.stringify(table)};`;
    },
  };
}
