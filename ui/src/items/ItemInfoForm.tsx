import { useEffect } from 'react';
import { useForm } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import { useLiveQuery } from 'dexie-react-hooks';
import { toast } from 'sonner';
import { Button } from '@/components/Button';
import { Form, MessageRoom } from '@/components/Form';
import { isOwnCode } from '@/lib/ownCode';
import { itemsDatabase, PENDING_ITEM_KEY, writePendingItem } from './ItemsDatabase';
import { ItemInfoFields } from './ItemInfoFields';
import { EMPTY_ITEM_INFO, itemInfoSchema, pickItemInfo, type ItemInfo } from './itemInfoSchema';
import { ITEM_BARCODE_KEY } from './ItemQrStep';
import { useGoToStep } from '@/wizard/useGoToStep';

function scannedCode(): string {
  const code = localStorage.getItem(ITEM_BARCODE_KEY);
  return isOwnCode(code) ? code : '';
}

export function ItemInfoForm() {
  const goToStep = useGoToStep();
  const pending = useLiveQuery(() => itemsDatabase.items.get(PENDING_ITEM_KEY), []);
  const form = useForm<ItemInfo>({
    resolver: zodResolver(itemInfoSchema),
    defaultValues: { ...EMPTY_ITEM_INFO, barcode: scannedCode() },
  });

  useEffect(() => {
    if (pending) form.reset(pickItemInfo(pending));
  }, [pending, form]);

  const submit = async (values: ItemInfo) => {
    try {
      await writePendingItem(values);
      goToStep(3);
    } catch (error) {
      console.error(error);
      toast.error('Não foi possível guardar os dados do item. Tente novamente.');
    }
  };

  return (
    <Form {...form}>
      {/* On a short screen the card's top padding would push the last row under the button row. */}
      <form
        onSubmit={form.handleSubmit(submit)}
        noValidate
        className="flex flex-col gap-6 rounded-lg bg-white p-6 shadow-sm short:px-4 short:pt-0"
      >
        {/* A message that comes or goes moves no field under the operator's finger. */}
        <MessageRoom>
          <ItemInfoFields form={form} suggestNames />
        </MessageRoom>
        <div className="screen-actions flex justify-end">
          <Button type="submit" size="lg" disabled={form.formState.isSubmitting}>
            Continuar
          </Button>
        </div>
      </form>
    </Form>
  );
}
