import type { UseFormReturn } from 'react-hook-form';
import { ShownCodeField, TextField } from '@/components/fields';
import { EntitySelect } from '@/lists';
import { shownCode } from '@/lib/ownCode';
import type { KitInfoValues } from './kitInfoSchema';

// The kit's data fields in two columns, shared by registration and editing.
export function KitInfoFields({ form, barcodePlaceholder }: { form: UseFormReturn<KitInfoValues>; barcodePlaceholder?: string }) {
  return (
    <div className="grid gap-4 md:grid-cols-2">
      <TextField form={form} fieldName="name" fieldLabel="Nome" placeholder="Escreva o nome do kit" />
      <TextField form={form} fieldName="description" fieldLabel="Descrição" placeholder="Escreva uma descrição para o kit" />
      <TextField
        form={form}
        fieldName="supplierDescription"
        fieldLabel="Descrição do fornecedor"
        placeholder="Escreva uma descrição do fornecedor"
      />
      <TextField form={form} fieldName="doctor" fieldLabel="Médico" placeholder="Escreva o nome do médico" />
      <EntitySelect form={form} fieldName="medicalSpecialty" fieldLabel="Especialidade médica" entity="medical-specialties" />
      <EntitySelect form={form} fieldName="sterilizationType" fieldLabel="Tipo de esterilização" entity="sterilization-types" />
      <ShownCodeField form={form} fieldName="barcode" fieldLabel="Código de barras" placeholder={barcodePlaceholder} shown={shownCode} />
    </div>
  );
}
