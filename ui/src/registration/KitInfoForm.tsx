import { useForm } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import { Button } from '@/components/Button';
import { FieldFrame } from '@/components/FieldFrame';
import { Form, FormControl } from '@/components/Form';
import { Input } from '@/components/Input';
import { TextField } from '@/components/fields';
import { HeartbeatLoader } from '@/dashboard/HeartbeatLoader';
import { isOwnCode, shownCode } from '@/lib/ownCode';
import { EntitySelect } from '@/lists';
import { KIT_KEY, kitsDb, type StoredKit } from './KitsDatabase';
import { storedKitBarcode } from './kitBarcode';
import { kitInfoSchema, type KitInfoValues } from './kitInfoSchema';
import { useStoredKit } from './useStoredKit';
import { useGoToStep } from './useStepNavigation';

function initialValues(kit: StoredKit | undefined): KitInfoValues {
  const code = storedKitBarcode();
  const values: KitInfoValues = {
    name: '',
    description: '',
    supplierDescription: '',
    doctor: '',
    medicalSpecialty: '',
    sterilizationType: '',
    barcode: isOwnCode(code) ? code : '',
  };
  if (!kit) return values;
  return {
    name: kit.name ?? '',
    description: kit.description ?? '',
    supplierDescription: kit.supplierDescription ?? '',
    doctor: kit.doctor ?? '',
    medicalSpecialty: kit.medicalSpecialty ?? '',
    sterilizationType: kit.sterilizationType ?? '',
    barcode: kit.barcode ?? '',
  };
}

export function KitInfoForm() {
  const { loaded, kit } = useStoredKit();
  if (!loaded) return <HeartbeatLoader />;
  return <KitInfoFormFields kit={kit} />;
}

function KitInfoFormFields({ kit }: { kit: StoredKit | undefined }) {
  const goTo = useGoToStep();
  const form = useForm<KitInfoValues>({ resolver: zodResolver(kitInfoSchema), defaultValues: initialValues(kit) });

  const submit = form.handleSubmit(async (values) => {
    const write = kit ? kitsDb.kits.update(KIT_KEY, values) : kitsDb.kits.add({ ...values, id: KIT_KEY });
    write.catch((error) => console.error(error));
    goTo(3);
  });

  return (
    <Form {...form}>
      <form onSubmit={submit} className="flex flex-col gap-6 rounded-lg bg-white p-6">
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
                  value={field.value ? shownCode(String(field.value)) : ''}
                  className="pointer-events-none bg-slate-100"
                />
              </FormControl>
            )}
          </FieldFrame>
        </div>
        <div className="flex justify-end">
          <Button type="submit" disabled={form.formState.isSubmitting}>
            Continuar
          </Button>
        </div>
      </form>
    </Form>
  );
}
