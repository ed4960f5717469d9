import { applyKitTransition, type KitRef, type KitTransition } from '@/kits';

// Every kit moves at once; the event of a kit is logged only after its own move went through.
// Resolves to the kits whose move failed (their saves already showed why).
export async function moveKits<K extends KitRef>(
  kits: K[],
  transitionOf: (kit: K) => KitTransition,
  afterMove?: (kit: K) => void,
): Promise<K[]> {
  const results = await Promise.all(
    kits.map(async (kit) => {
      const moved = await applyKitTransition(kit, transitionOf(kit));
      if (moved) afterMove?.(kit);
      return moved;
    }),
  );
  return kits.filter((_, index) => !results[index]);
}

export function kitNames(kits: KitRef[]): string {
  return kits.map((kit) => kit.name ?? `#${kit.id}`).join(', ');
}
