import { useForm } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import { Button } from '@/components/Button';
import { Form, MessageRoom } from '@/components/Form';
import { SwitchField, TextField } from '@/components/fields';
import { AutocompleteField, EntitySelect } from '@/lists';
import { withOneTypeField, type KitItemInfo, type KitItemValues } from './kitItemValues';
import { kitItemInfoSchema, type KitItemInfoInput } from './kitItemInfoSchema';

export type KitItemInfoFormProps = {
  values: KitItemValues;
  isFinishStep?: boolean;
  handleValues: (values: Partial<KitItemValues>) => void;
  onBack?: () => void;
  onNext: (info: KitItemInfo) => void | Promise<void>;
};

export function KitItemInfoForm({ values, isFinishStep = false, handleValues, onBack, onNext }: KitItemInfoFormProps) {
  const form = useForm<KitItemInfoInput>({
    resolver: zodResolver(kitItemInfoSchema),
    defaultValues: {
      name: values.name ?? '',
      shortName: values.shortName ?? '',
      isPackage: values.isPackage ?? false,
      itemType: values.itemType ?? '',
      packageType: values.packageType ?? '',
    },
  });
  const isPackage = form.watch('isPackage');
  // The finish of an edit writes the item; the button waits for it.
  const working = form.formState.isSubmitting;

  const submit = form.handleSubmit(async (input) => {
    const info = withOneTypeField({
      name: input.name,
      shortName: input.shortName ?? '',
      isPackage: !!input.isPackage,
      itemType: input.itemType || undefined,
      packageType: input.packageType || undefined,
    });
    handleValues(info);
    await onNext(info);
  });

  return (
    <Form {...form}>
      <form onSubmit={submit} className="flex flex-col gap-4">
        <h2 className="text-xl font-semibold">Informações do item</h2>
        {/* The dialog keeps its height while messages come and go: it does not re-centre under the finger. */}
        <MessageRoom>
          <AutocompleteField form={form} fieldName="name" fieldLabel="Nome" entity="item-names" placeholder="Escreva um nome para o item" />
          <TextField form={form} fieldName="shortName" fieldLabel="Apelido" placeholder="Escreva um apelido para o item" />
          <SwitchField form={form} fieldName="isPackage" fieldLabel="É uma caixa?" />
          {isPackage ? (
            <EntitySelect key="packageType" form={form} fieldName="packageType" fieldLabel="Tipo de embalagem" entity="package-types" />
          ) : (
            <EntitySelect key="itemType" form={form} fieldName="itemType" fieldLabel="Tipo do item" entity="item-types" />
          )}
        </MessageRoom>
        <div className="screen-actions flex justify-between">
          {onBack ? (
            <Button type="button" variant="outline" onClick={onBack}>
              Voltar
            </Button>
          ) : (
            <span />
          )}
          <Button type="submit" disabled={working}>
            {isFinishStep ? 'Salvar' : 'Continuar'}
          </Button>
        </div>
      </form>
    </Form>
  );
}
