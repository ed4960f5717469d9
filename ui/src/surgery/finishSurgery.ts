import { KitLogCode, KitTransitions, logKitEvent } from '@/kits';
import { toast } from 'sonner';
import { kitNames, moveKits } from '@/movement/moveKits';
import { clearRoomFlow } from './roomFlow';
import { saveSurgery } from '@/movement/surgeryReads';
import type { MovementKit, SurgeryRecord } from '@/movement/types';

export const FINISH_POPULATE = 'populate=location,location.department';

// The kits leave the room first and the surgery is ended only when all of them did: a surgery with a
// kit still in the room stays open, on the room's list, to be finished again.
// Resolves true once the surgery is ended; kits whose entry could not be written are named.
export async function finishSurgery(surgery: SurgeryRecord, used: Set<string>): Promise<boolean> {
  const kits: MovementKit[] = surgery.kits ?? [];
  const isUsed = (kit: MovementKit) => used.has(String(kit.id));
  const { stuck } = await moveKits(kits, (kit) => (isUsed(kit) ? KitTransitions.SurgeryRoomUsedKit : KitTransitions.SurgeryRoomUnusedKit));
  if (stuck.length > 0) {
    toast.error(`Não foi possível devolver os kits: ${kitNames(stuck)}. A cirurgia não foi finalizada; tente novamente.`);
    return false;
  }

  let saved: SurgeryRecord | undefined;
  try {
    saved = await saveSurgery(surgery.id, { endedAt: new Date().toISOString() }, FINISH_POPULATE);
  } catch (error) {
    console.error(error);
  }
  if (!saved) {
    toast.error('Não foi possível finalizar a cirurgia. Tente novamente.');
    return false;
  }

  clearRoomFlow(surgery.id);
  const { location, ...others } = saved;
  const { department, ...room } = location ?? {};
  const logged = await Promise.all(
    kits.map((kit) => logKitEvent(kit, KitLogCode.FinishedSurgery, { ...others, department, location: room, used: isUsed(kit) })),
  );
  const unlogged = kits.filter((_, index) => !logged[index]);
  // The surgery has ended and its kits have left: only the history misses these entries.
  if (unlogged.length > 0) toast.error(`O fim da cirurgia não foi registrado no histórico de: ${kitNames(unlogged)}.`);
  return true;
}
