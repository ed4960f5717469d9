import { deleteKitWithItems } from '@/kits';
import { invoke } from '@/lib/invoke';
import { KIT_KEY, type KitsDatabase } from '@/kitSteps/KitsDatabase';

export const DISCARD_FAILED = 'Não foi possível descartar o cadastro anterior. Tente novamente.';

type SavedKit = { id: number; kitItems?: { id: number }[] | null };

// "Iniciar novo" drops the registration kept on the kiosk. A kit that an interrupted "Finalizar"
// already created goes with it, its saved items first, so no half-made kit keeps the label. Only
// the kit whose id the registration kept is touched; when a delete fails the registration stays
// kept, so the operator can try again or resume it.
export async function discardRegistration(db: KitsDatabase): Promise<void> {
  const kit = await db.kits.get(KIT_KEY);
  if (kit?.createdKitId !== undefined) {
    const params = `filters[id][$eq]=${kit.createdKitId}&populate=kitItems`;
    const reply = await invoke<{ data?: SavedKit[] }>('get', { input: { entity: 'kits', params } });
    const saved = Array.isArray(reply?.data) ? reply.data[0] : undefined;
    if (saved) await deleteKitWithItems(saved);
  }
  await db.clearDatabase();
}
