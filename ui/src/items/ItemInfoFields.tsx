import type { UseFormReturn } from 'react-hook-form';
import { TextField } from '@/components/fields';
import { FieldFrame } from '@/components/FieldFrame';
import { FormControl } from '@/components/Form';
import { Input } from '@/components/Input';
import { AutocompleteField } from '@/lists/AutocompleteField';
import { EntitySelect } from '@/lists/EntitySelect';
import { shownCode } from '@/lib/ownCode';
import type { ItemInfo } from './itemInfoSchema';

// The item data fields in two columns; registration suggests names, editing takes plain text.
export function ItemInfoFields({ form, suggestNames }: { form: UseFormReturn<ItemInfo>; suggestNames: boolean }) {
  return (
    <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
      {suggestNames ? (
        <AutocompleteField form={form} fieldName="name" fieldLabel="Nome" entity="item-names" placeholder="Escreva um nome para o item" />
      ) : (
        <TextField form={form} fieldName="name" fieldLabel="Nome" placeholder="Escreva um nome para o item" />
      )}
      <TextField form={form} fieldName="description" fieldLabel="Descrição" placeholder="Escreva uma descrição para o item" />
      <TextField
        form={form}
        fieldName="supplierDescription"
        fieldLabel="Descrição do fornecedor"
        placeholder="Escreva uma descrição do fornecedor"
      />
      <TextField form={form} fieldName="doctor" fieldLabel="Médico" placeholder="Escreva o nome do médico" />
      <EntitySelect form={form} fieldName="itemType" fieldLabel="Tipo do item" entity="item-types" />
      <EntitySelect form={form} fieldName="sterilizationType" fieldLabel="Tipo de esterilização" entity="sterilization-types" />
      <FieldFrame form={form} fieldName="barcode" fieldLabel="Código de barras">
        {(field) => (
          <FormControl>
            <Input
              readOnly
              tabIndex={-1}
              className="pointer-events-none bg-slate-50"
              placeholder="Escreva o código de barras"
              value={field.value ? shownCode(String(field.value)) : ''}
            />
          </FormControl>
        )}
      </FieldFrame>
    </div>
  );
}
