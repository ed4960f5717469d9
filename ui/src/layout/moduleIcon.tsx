import * as Lucide from 'lucide-react';
import type { LucideIcon } from 'lucide-react';

// "package-check" -> "PackageCheck", "building-2" -> "Building2".
export function iconComponentName(icon: string): string {
  return icon
    .split('-')
    .map((part) => part.charAt(0).toUpperCase() + part.slice(1).toLowerCase())
    .join('');
}

export function iconByName(icon: string | null | undefined): LucideIcon | undefined {
  if (!icon) return undefined;
  const found = (Lucide as unknown as Record<string, unknown>)[iconComponentName(icon)];
  // Only icon components: the package also exports helpers under capitalised names.
  const isComponent = typeof found === 'object' && found !== null && '$$typeof' in found;
  return isComponent ? (found as LucideIcon) : undefined;
}

export function ModuleIcon({ icon, className }: { icon?: string | null; className?: string }) {
  const Icon = iconByName(icon);
  return Icon ? <Icon className={className} aria-hidden /> : null;
}
