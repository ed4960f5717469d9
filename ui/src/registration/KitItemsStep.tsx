import { useState } from 'react';
import { useLiveQuery } from 'dexie-react-hooks';
import { Button } from '@/components/Button';
import { ListCard } from '@/kits/ListCard';
import { KitItemWizard } from './KitItemWizard';
import { KitItemWizardDialog } from './KitItemWizardDialog';
import { kitsDb, type StoredKitItem } from '@/kitSteps/KitsDatabase';
import { useGoToStep } from '@/wizard/useGoToStep';

export function hasBoxAndItem(items: Pick<StoredKitItem, 'isPackage'>[]): boolean {
  return items.some((item) => item.isPackage) && items.some((item) => !item.isPackage);
}

export function KitItemsStep() {
  const goTo = useGoToStep();
  const items = useLiveQuery(() => kitsDb.kitItems.orderBy('id').toArray(), [], []);
  const [adding, setAdding] = useState(false);
  const [editing, setEditing] = useState<StoredKitItem>();
  const complete = hasBoxAndItem(items);

  return (
    <div className="flex flex-col gap-4">
      <div className="screen-actions flex items-center justify-between">
        <div className="flex items-center gap-4">
          <Button type="button" variant="outline" onClick={() => goTo(4)}>
            Voltar
          </Button>
          {items.length > 0 ? <span className="font-medium">Total de itens: {items.length}</span> : null}
        </div>
        <div className="flex gap-2">
          <Button type="button" variant="secondary" onClick={() => setAdding(true)}>
            Novo item
          </Button>
          <Button type="button" disabled={!complete} onClick={() => goTo(6)}>
            Continuar
          </Button>
        </div>
      </div>

      {items.length === 0 ? (
        <div className="rounded-lg bg-slate-100 p-6 text-slate-600">
          <strong>Nenhum item cadastrado até o momento.</strong>
          <br />
          Por favor, clique no botão <strong>Novo item</strong> para adicionar um novo item ao kit.
        </div>
      ) : (
        <>
          {!complete ? (
            <div className="rounded-lg bg-slate-100 p-6 text-slate-600">
              <strong>É necessário adicionar pelo menos uma caixa e um item.</strong>
              <br />
              Por favor, clique no botão <strong>Novo item</strong> para adicionar uma nova caixa ou item
            </div>
          ) : null}
          <div className="grid grid-cols-4 gap-4 2xl:grid-cols-6">
            {items.map((item) => (
              <ListCard
                key={item.id}
                image={item.photo || undefined}
                title={item.name}
                subTitle={item.shortName}
                barcode={item.barcode}
                onDelete={() => {
                  kitsDb.kitItems.delete(item.id!).catch((error) => console.error(error));
                }}
                onEdit={() => setEditing(item)}
              />
            ))}
          </div>
        </>
      )}

      <KitItemWizardDialog open={adding} onClose={() => setAdding(false)} title="Novo item">
        <KitItemWizard handleAdd={() => setAdding(false)} />
      </KitItemWizardDialog>
      <KitItemWizardDialog open={editing !== undefined} onClose={() => setEditing(undefined)} title="Editar item">
        {editing ? <KitItemWizard key={editing.id} mode="edit" item={editing} handleUpdate={() => setEditing(undefined)} /> : null}
      </KitItemWizardDialog>
    </div>
  );
}
