import { useEffect, useMemo } from 'react';
import { useForm, useWatch } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import { useNavigate } from 'react-router';
import { toast } from 'sonner';
import { Button } from '@/components/Button';
import { Form, MessageRoom } from '@/components/Form';
import { ItemInfoFields } from './ItemInfoFields';
import { ITEM_INFO_FIELDS, itemInfoSchema, pickItemInfo, type ItemInfo } from './itemInfoSchema';
import { ITEM_EDIT_FAILED, ITEM_EDITED, saveItemEdit } from './saveItemEdit';
import type { ItemRecord } from './useEditedItem';

function recordValues(item: ItemRecord): ItemInfo {
  return pickItemInfo({
    ...item,
    itemType: item.itemType?.id,
    sterilizationType: item.sterilizationType?.id,
  });
}

export function ItemEditInfoForm({ id, item }: { id: string; item: ItemRecord }) {
  const navigate = useNavigate();
  const initial = useMemo(() => recordValues(item), [item]);
  const form = useForm<ItemInfo>({ resolver: zodResolver(itemInfoSchema), defaultValues: initial });
  useEffect(() => form.reset(initial), [initial, form]);

  const values = useWatch({ control: form.control });
  const changed = ITEM_INFO_FIELDS.some((field) => (values[field] ?? '') !== initial[field]);

  const submit = async (edited: ItemInfo) => {
    try {
      await saveItemEdit(id, edited);
    } catch (error) {
      console.error(error);
      toast.error(ITEM_EDIT_FAILED);
      return;
    }
    toast.success(ITEM_EDITED);
    navigate('/stock/items');
  };

  return (
    <Form {...form}>
      {/* On a short screen the card's top padding would push the last row under the button row. */}
      <form
        onSubmit={form.handleSubmit(submit)}
        noValidate
        className="flex flex-col gap-6 rounded-lg bg-white p-6 shadow-sm short:px-4 short:pt-0"
      >
        <MessageRoom>
          <ItemInfoFields form={form} suggestNames={false} />
        </MessageRoom>
        <div className="screen-actions flex justify-between">
          <Button type="button" variant="outline" size="lg" onClick={() => navigate('/stock/items')}>
            Voltar
          </Button>
          <Button type="submit" size="lg" disabled={!changed || form.formState.isSubmitting}>
            Salvar
          </Button>
        </div>
      </form>
    </Form>
  );
}
