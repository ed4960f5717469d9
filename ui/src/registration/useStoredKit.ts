import { useLiveQuery } from 'dexie-react-hooks';
import { KIT_KEY, kitsDb, type StoredKit } from '@/kitSteps/KitsDatabase';

const LOADING = Symbol('loading');

// The registration's kit record as it changes; `loaded` tells an absent record from one not read yet.
export function useStoredKit(): { loaded: boolean; kit: StoredKit | undefined } {
  const kit = useLiveQuery(() => kitsDb.kits.get(KIT_KEY), [], LOADING as unknown as StoredKit | undefined | typeof LOADING);
  if (kit === LOADING) return { loaded: false, kit: undefined };
  return { loaded: true, kit: kit };
}
