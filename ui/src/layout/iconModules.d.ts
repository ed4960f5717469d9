declare module 'virtual:kiosk-icon-set' {
  import type { LucideIconData } from 'lucide-react';
  const set: { drawings: Record<string, LucideIconData>; aliases: Record<string, string> };
  export default set;
}
