import type { UseFormReturn } from 'react-hook-form';
import { ShownCodeField, TextField } from '@/components/fields';
import { AutocompleteField } from '@/lists/AutocompleteField';
import { EntitySelect } from '@/lists/EntitySelect';
import { shownItemCode } from '@/lib/ownCode';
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
      <ShownCodeField
        form={form}
        fieldName="barcode"
        fieldLabel="Código de barras"
        placeholder="Escreva o código de barras"
        shown={shownItemCode}
      />
    </div>
  );
}
