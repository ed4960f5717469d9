import { useCallback, useEffect, useMemo, useState } from 'react';
import { useBlocker, useLocation, useNavigate, useSearchParams } from 'react-router';
import { useLiveQuery } from 'dexie-react-hooks';
import { Button } from '@/components/Button';
import { Dialog, DialogContent, DialogTitle } from '@/components/Dialog';
import { mediaUrl } from '@/lib/mediaUrl';
import type { Media } from '@/lib/records';
import { ListCard } from '@/kits/ListCard';
import { siblingStep } from '@/wizard/PickListStep';
import { discardPendingOfKit, editKitsDatabase, type PendingKitItem } from './EditKitsDatabase';
import { applyItemEdit, editState, type ShownKitItem } from './editRules';
import { EDIT_FINAL_WEIGHTING_KEY, readDeletedItems, storeDeletedItems, EDIT_DELETED_ITEMS_KEY } from './editStorage';
import { KitEditItemWizard } from './KitEditItemWizard';

export const CONTINUE_DISABLED_REASON = 'O botão Continuar fica desabilitado até que o kit tenha pelo menos uma caixa e um item.';
export const LEAVE_QUESTION = 'Tem certeza que deseja sair? Todas alterações serão perdidas!';

type Editing = { mode: 'create' } | { mode: 'edit'; item: PendingKitItem };

function asPendingEdit(kitId: number, item: ShownKitItem): PendingKitItem {
  return {
    kitId,
    id: Number(item.id),
    new: 0,
    name: item.name ?? '',
    shortName: item.shortName ?? '',
    barcode: item.barcode ?? undefined,
    isPackage: Boolean(item.isPackage),
    itemType: item.itemType ? String(item.itemType.id) : undefined,
    packageType: item.packageType ? String(item.packageType.id) : undefined,
    photo: item.photo?.url,
  } as PendingKitItem;
}

export function KitEditItemsStep({ kitId, items }: { kitId: number; items: ShownKitItem[] }) {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const [searchParams, setSearchParams] = useSearchParams();
  const [returning] = useState(() => searchParams.has('back'));
  const [ready, setReady] = useState(returning);
  const [removed, setRemoved] = useState<number[]>(() => (returning ? readDeletedItems(kitId) : []));
  const [editing, setEditing] = useState<Editing>();

  useEffect(() => {
    if (returning) {
      setSearchParams(
        (params) => {
          params.delete('back');
          return params;
        },
        { replace: true },
      );
      return;
    }
    // A fresh open drops whatever an earlier, unfinished edit of this kit left behind.
    localStorage.removeItem(EDIT_DELETED_ITEMS_KEY);
    localStorage.removeItem(EDIT_FINAL_WEIGHTING_KEY);
    discardPendingOfKit(kitId)
      .catch((error) => console.error(error))
      .finally(() => setReady(true));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const edits = useLiveQuery(() => editKitsDatabase.kitItems.where('kitId').equals(kitId).toArray(), [kitId]);
  const added = useLiveQuery(() => editKitsDatabase.newKitItems.where('kitId').equals(kitId).toArray(), [kitId]);
  // Until the stored edits are read (and an earlier edit dropped) the kit shows as it is.
  const shownEdits = useMemo(() => (ready && edits ? edits : []), [ready, edits]);
  const shownAdded = ready && added ? added : [];

  const kept = useMemo(
    () =>
      shownEdits.reduce(
        applyItemEdit,
        items.filter((item) => !removed.includes(Number(item.id))),
      ),
    [items, removed, shownEdits],
  );
  const state = editState(kept, shownAdded, removed, shownEdits);
  const nextStep = siblingStep(pathname, 2);

  const blocker = useBlocker(
    useCallback(
      ({ nextLocation }: { nextLocation: { pathname: string } }) => state.canContinue && nextLocation.pathname !== nextStep,
      [state.canContinue, nextStep],
    ),
  );
  useEffect(() => {
    if (blocker.state !== 'blocked') return;
    if (window.confirm(LEAVE_QUESTION)) blocker.proceed();
    else blocker.reset();
  }, [blocker]);

  // A removed item's pending edit goes with it: an update sent beside the delete could only fail.
  const remove = (id: number) => {
    const next = [...removed, id];
    setRemoved(next);
    storeDeletedItems(kitId, next);
    editKitsDatabase.kitItems.delete(id).catch((error) => console.error(error));
  };

  return (
    <div className="flex flex-col gap-4">
      <div className="screen-actions flex justify-end gap-2">
        <Button variant="outline" size="lg" onClick={() => setEditing({ mode: 'create' })}>
          Adicionar novo item
        </Button>
        <Button size="lg" disabled={!state.canContinue} onClick={() => navigate(nextStep)}>
          Continuar
        </Button>
      </div>
      {state.canContinue ? (
        <div role="alert" className="rounded-md bg-red-100 p-4 text-red-800">
          <strong>Atenção!</strong> Você deve continuar para o próximo passo para confimar as alterações.
          <br />
          <small>Caso você saia ou recarrega a página, seu progresso será perdido!</small>
        </div>
      ) : null}
      {!state.hasBoxAndItem ? (
        <div className="rounded-md bg-slate-100 p-4 text-slate-700">
          <strong>É necessário adicionar pelo menos uma caixa e um item.</strong>
          <br />
          Por favor, clique no botão <strong>Adicionar novo item</strong> para adicionar uma nova caixa ou item
        </div>
      ) : null}
      <div className="grid max-h-[60vh] grid-cols-4 gap-4 overflow-y-auto 2xl:grid-cols-6">
        {kept.map((item) => (
          <ListCard
            key={`kit-item-${item.id}`}
            image={mediaUrl(item.photo as Media | null | undefined)?.url}
            title={item.name ?? ''}
            subTitle={item.shortName ?? undefined}
            barcode={item.barcode}
            onDelete={() => remove(Number(item.id))}
            onEdit={() => setEditing({ mode: 'edit', item: asPendingEdit(kitId, item) })}
          />
        ))}
        {shownAdded.map((item) => (
          <ListCard
            key={`new-item-${item.id}`}
            image={item.photo || undefined}
            title={item.name ?? ''}
            subTitle={item.shortName}
            barcode={item.barcode}
            onDelete={() => void editKitsDatabase.newKitItems.delete(item.id!)}
            onEdit={() => setEditing({ mode: 'edit', item })}
          />
        ))}
      </div>
      {state.pending && !state.hasBoxAndItem ? (
        // The grey box above says what is missing; this says why the button does not react.
        <p role="status" className="rounded-md bg-amber-100 p-3 text-center text-sm font-medium text-amber-900">
          {CONTINUE_DISABLED_REASON}
        </p>
      ) : null}
      <Dialog open={editing !== undefined} onOpenChange={(open) => !open && setEditing(undefined)}>
        <DialogContent className="max-w-5xl" onPointerDownOutside={(event) => event.preventDefault()}>
          <DialogTitle className="sr-only">{editing?.mode === 'edit' ? 'Editar item' : 'Adicionar novo item'}</DialogTitle>
          {editing ? (
            <KitEditItemWizard
              kitId={kitId}
              mode={editing.mode}
              item={editing.mode === 'edit' ? editing.item : undefined}
              handleAdd={() => setEditing(undefined)}
              handleUpdate={() => setEditing(undefined)}
            />
          ) : null}
        </DialogContent>
      </Dialog>
    </div>
  );
}
