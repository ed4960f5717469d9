import { useEffect, useState } from 'react';
import { createLucideIcon, type LucideIcon, type LucideIconData } from 'lucide-react';

// Module icons are named by the backend, so the whole icon set (about 700 KB of drawings) is
// needed, but only once the menu shows: it loads on demand, never with the first screen.
export type IconSet = { drawings: Record<string, LucideIconData>; aliases: Record<string, string> };

let loading: Promise<IconSet> | undefined;

export function loadIconSet(): Promise<IconSet> {
  loading ??= import('./iconSet') as Promise<IconSet>;
  loading.catch(() => (loading = undefined));
  return loading;
}

// One component per drawing, made the first time it is named: the same icon keeps its component
// across renders.
const components = new Map<LucideIconData, LucideIcon>();

function componentOf(drawing: LucideIconData): LucideIcon {
  let component = components.get(drawing);
  if (!component) {
    component = createLucideIcon(drawing);
    components.set(drawing, component);
  }
  return component;
}

// "package-check" -> "PackageCheck", "building-2" -> "Building2".
export function iconComponentName(icon: string): string {
  return icon
    .split('-')
    .map((part) => part.charAt(0).toUpperCase() + part.slice(1).toLowerCase())
    .join('');
}

// The set also answers to an older name of an icon, and to its name with "Icon" after or
// "Lucide" before it.
export function iconByName(set: IconSet, icon: string | null | undefined): LucideIcon | undefined {
  if (!icon) return undefined;
  const name = iconComponentName(icon);
  const bare = name.replace(/^Lucide(?=[A-Z0-9])/, '').replace(/(?<=.)Icon$/, '');
  for (const candidate of [name, bare]) {
    const key = set.aliases[candidate] ?? candidate;
    const drawing = Object.hasOwn(set.drawings, key) ? set.drawings[key] : undefined;
    if (drawing) return componentOf(drawing);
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
