import type { AuthOutput } from '@/lib/records';
import { applyKitTransition } from './applyKitTransition';
import { KitLocation } from './codes';
import { KitTransitions } from './transitions';
import type { KitRef, KitTransition } from './types';

function arrivalTransition(authUser: AuthOutput | null | undefined): KitTransition | undefined {
  const id = Number(authUser?.user?.location?.id);
  if (id === KitLocation.Cleaning) return KitTransitions.Cleaning;
  if (id === KitLocation.Inspection) return KitTransitions.Inspection;
  return undefined;
}

// The kit with the place and status a transition that succeeded gave it.
export function movedKit<K extends KitRef>(kit: K, transition: KitTransition): K {
  return {
    ...kit,
    ...(transition.location === undefined ? {} : { location: { id: transition.location } }),
    ...(transition.status === undefined ? {} : { status: { id: transition.status } }),
  };
}

// A kit scanned for inspection takes the place of the kiosk's user: Cleaning or Inspection; elsewhere
// nothing. Resolves the kit as it then stands, which later moves of the wizard compare with; after a
// failed save, the kit as read (its status then is still the one read).
export async function applyArrivalTransition<K extends KitRef>(kit: K, authUser: AuthOutput | null | undefined): Promise<K> {
  const transition = arrivalTransition(authUser);
  if (!transition) return kit;
  return (await applyKitTransition(kit, transition)) ? movedKit(kit, transition) : kit;
}
