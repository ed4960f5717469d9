import { useEffect, useState } from 'react';
import type { LucideIcon } from 'lucide-react';

// Module icons are named by the backend, so the whole icon set (about 700 KB of script) is needed,
// but only once the menu shows: it loads on demand, never with the first screen.
export type IconSet = { icons: Record<string, unknown>; aliases: Record<string, string> };

let loading: Promise<IconSet> | undefined;

export function loadIconSet(): Promise<IconSet> {
  loading ??= import('./iconSet') as Promise<IconSet>;
  loading.catch(() => (loading = undefined));
  return loading;
}

// "package-check" -> "PackageCheck", "building-2" -> "Building2".
export function iconComponentName(icon: string): string {
  return icon
    .split('-')
    .map((part) => part.charAt(0).toUpperCase() + part.slice(1).toLowerCase())
    .join('');
}

function isIconComponent(found: unknown): found is LucideIcon {
  // Only icon components: the package also exports helpers under capitalised names.
  return typeof found === 'object' && found !== null && '$$typeof' in found;
}

// The set also answers to an older name of an icon, and to its name with "Icon" after or
// "Lucide" before it.
export function iconByName(set: IconSet, icon: string | null | undefined): LucideIcon | undefined {
  if (!icon) return undefined;
  const name = iconComponentName(icon);
  const bare = name.replace(/^Lucide(?=[A-Z0-9])/, '').replace(/(?<=.)Icon$/, '');
  for (const candidate of [name, bare]) {
    const found = set.icons[set.aliases[candidate] ?? candidate];
    if (isIconComponent(found)) return found;
  }
  return undefined;
}

function useIconSet(): IconSet | undefined {
  const [icons, setIcons] = useState<IconSet>();
  useEffect(() => {
    let current = true;
    loadIconSet().then(
      (loaded) => current && setIcons(() => loaded),
      // Without the set the menu still works, with its names alone.
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, []);
  return icons;
}

export function ModuleIcon({ icon, className }: { icon?: string | null; className?: string }) {
  const icons = useIconSet();
  const Icon = icons && iconByName(icons, icon);
  return Icon ? <Icon className={className} aria-hidden /> : null;
}
