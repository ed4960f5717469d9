import { KitStatus, type LocationRecord } from '@/kits';
import { findCleanArea } from '@/movement/cleanArea';
import type { MovementKit, SurgeryRecord } from '@/movement/types';

// A kit has left stock for its surgery once it stands reserved at the department's clean area.
export const atCleanArea = (kit: MovementKit, areaId: number) =>
  Number(kit.location?.id) === areaId && Number(kit.status?.id) === KitStatus.Reserved;

// A surgery released today still needs its summary's "Finalizar" while one of its kits has not
// reached the clean area and nobody further on has taken the surgery over.
export async function releasePending(
  surgery: SurgeryRecord,
  cleanAreaOf: (departmentId: number | string | undefined) => Promise<LocationRecord | undefined>,
): Promise<boolean> {
  if (surgery.isChecked || surgery.startedAt || surgery.endedAt) return false;
  const kits = surgery.kits ?? [];
  if (kits.length === 0) return false;
  let area: LocationRecord | undefined;
  try {
    area = await cleanAreaOf(surgery.location?.department?.id);
  } catch (error) {
    // the summary says what is wrong; it must stay reachable
    console.error(error);
    return true;
  }
  return !area || !kits.every((kit) => atCleanArea(kit, Number(area.id)));
}

// One read per department, however many surgeries share it.
export function cachedCleanAreas() {
  const areas = new Map<string, Promise<LocationRecord | undefined>>();
  return (departmentId: number | string | undefined) => {
    const key = String(departmentId ?? '');
    if (!areas.has(key)) areas.set(key, findCleanArea(departmentId));
    return areas.get(key)!;
  };
}
