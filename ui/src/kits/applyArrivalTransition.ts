import type { AuthOutput } from '@/lib/records';
import { applyKitTransition } from './applyKitTransition';
import { KitLocation } from './codes';
import { KitTransitions } from './transitions';
import type { KitRef } from './types';

// A kit scanned for inspection takes the place of the kiosk's user: Cleaning or Inspection; elsewhere nothing.
export async function applyArrivalTransition(kit: KitRef, authUser: AuthOutput | null | undefined): Promise<boolean> {
  const location = authUser?.user?.location;
  if (!location) return true;
  const id = Number(location.id);
  if (id === KitLocation.Cleaning) return applyKitTransition(kit, KitTransitions.Cleaning);
  if (id === KitLocation.Inspection) return applyKitTransition(kit, KitTransitions.Inspection);
  return true;
}
