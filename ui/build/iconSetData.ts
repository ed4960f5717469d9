import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import type { Plugin } from 'vite';

export const ICON_SET_MODULE = 'virtual:kiosk-icon-set';

const exportLine = /export\s*\{([^}]*)\}\s*from\s*'([^']+)'/g;

function exportsByFile(source: string): Map<string, string[]> {
  const byFile = new Map<string, string[]>();
  for (const [, names, file] of source.matchAll(exportLine)) {
    const exported = names
      .split(',')
      .map((part) => part.trim().replace(/^default\s+as\s+/, ''))
      .filter(Boolean);
    byFile.set(path.posix.basename(file), exported);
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

type IconData = { name: string; size?: number; node: unknown; aliases?: string[] };

// Each icon's drawing as the package describes it, by its component name.
async function iconDrawings(iconDir: string, iconIndex: string): Promise<Record<string, IconData>> {
  const files = [...exportsByFile(iconIndex)].filter(([, names]) => names[0]);
  const modules = await Promise.all(
    files.map(([file]) => import(pathToFileURL(path.join(iconDir, file)).href) as Promise<{ __iconData?: IconData }>),
  );
  const drawings: Record<string, IconData> = {};
  files.forEach(([file, names], index) => {
    const data = modules[index].__iconData;
    if (!data?.name || !Array.isArray(data.node)) throw new Error(`icon set: ${file} holds no drawing`);
    drawings[names[0]] = data;
  });
  return drawings;
}

// Serves the whole icon set as data (each drawing and the older names), so it goes wherever the
// icon set goes (an on-demand chunk). Read as one JSON text, it costs the page far less to load
// than the package's two thousand icon modules would to compile and run; the page makes a
// component only for the icons its menu names.
export function iconSetData(packageDir: string): Plugin {
  const resolvedId = `\0${ICON_SET_MODULE}`;
  return {
    name: 'kiosk-icon-set',
    resolveId: (id) => (id === ICON_SET_MODULE ? resolvedId : undefined),
    async load(id) {
      if (id !== resolvedId) return undefined;
      const esm = path.join(packageDir, 'dist/esm');
      const read = (file: string) => fs.readFileSync(path.join(esm, file), 'utf8');
      const iconIndex = read('icons/index.mjs');
      const set = {
        drawings: await iconDrawings(path.join(esm, 'icons'), iconIndex),
        aliases: iconAliasTable(read('lucide-react.mjs'), iconIndex),
      };
      return `export default JSON.parse(${JSON.stringify(JSON.stringify(set))});`;
    },
  };
}
