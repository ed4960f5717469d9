import { applyKitTransition, type KitRef, type KitTransition } from '@/kits';

export { kitNames } from '@/kits';

export type KitDispatch<K> = {
  // kits whose move failed (their saves already showed why)
  stuck: K[];
  // kits that moved, or needed no move, but whose entry was not recorded
  unlogged: K[];
};

// Every kit moves at once; the entry of a kit is written only after its own move went through,
// and awaited, so a lost entry can be told and written again. Kits in `logOnly` already moved
// earlier and only lack their entry.
export async function moveKits<K extends KitRef>(
  kits: K[],
  transitionOf: (kit: K) => KitTransition,
  log?: (kit: K) => Promise<boolean>,
  logOnly: K[] = [],
): Promise<KitDispatch<K>> {
  const moved = async (kit: K) => {
    if (!(await applyKitTransition(kit, transitionOf(kit)))) return 'stuck';
    return log && !(await log(kit)) ? 'unlogged' : 'done';
  };
  const logged = async (kit: K) => (log && !(await log(kit)) ? 'unlogged' : 'done');
  const outcomes = await Promise.all([...kits.map(moved), ...logOnly.map(logged)]);
  const all = [...kits, ...logOnly];
  return {
    stuck: all.filter((_, index) => outcomes[index] === 'stuck'),
    unlogged: all.filter((_, index) => outcomes[index] === 'unlogged'),
  };
}
