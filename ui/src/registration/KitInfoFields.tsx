import type { UseFormReturn } from 'react-hook-form';
import { FieldFrame } from '@/components/FieldFrame';
import { FormControl } from '@/components/Form';
import { Input } from '@/components/Input';
import { TextField } from '@/components/fields';
import { shownCode } from '@/lib/ownCode';
import { EntitySelect } from '@/lists';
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
      <FieldFrame form={form} fieldName="barcode" fieldLabel="Código de barras">
        {(field) => (
          <FormControl>
            {/* The form keeps the whole code; the field shows its short form. */}
            <Input
              readOnly
              tabIndex={-1}
              name={field.name}
              placeholder={barcodePlaceholder}
              value={field.value ? shownCode(String(field.value)) : ''}
              className="pointer-events-none bg-slate-100"
            />
          </FormControl>
        )}
      </FieldFrame>
    </div>
  );
}
