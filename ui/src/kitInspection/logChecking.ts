import { toast } from 'sonner';
import { kitName, KitLogCode, logKitEvent, type KitRef } from '@/kits';

export const CHECKING_NOT_RECORDED = (kit: KitRef) => `A conferência do kit ${kitName(kit)} não foi registrada no histórico.`;

// The weighing goes on either way; a lost history entry is told to the operator.
export async function logChecking(kit: KitRef, data: Record<string, unknown>): Promise<boolean> {
  const recorded = await logKitEvent(kit, KitLogCode.Checking, data);
  if (!recorded) toast.error(CHECKING_NOT_RECORDED(kit));
  return recorded;
}
