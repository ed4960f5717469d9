import { useMemo } from 'react';
import { useForm, useWatch } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import { useNavigate } from 'react-router';
import { toast } from 'sonner';
import { Button } from '@/components/Button';
import { Form, MessageRoom } from '@/components/Form';
import { HeartbeatLoader } from '@/components/HeartbeatLoader';
import { KitInfoFields } from '@/kitSteps/KitInfoFields';
import { kitInfoBaseSchema, type KitInfoValues } from '@/kitSteps/kitInfoSchema';
import { KIT_EDIT_FAILED, KIT_EDITED, saveKitEdit } from './saveKitEdit';
import { useEditedKit, type EditedKit } from './useEditedKit';

const FIELDS = ['name', 'description', 'supplierDescription', 'doctor', 'medicalSpecialty', 'sterilizationType', 'barcode'] as const;

function kitValues(kit: EditedKit): KitInfoValues {
  return {
    name: kit.name ?? '',
    description: kit.description ?? '',
    supplierDescription: kit.supplierDescription ?? '',
    doctor: kit.doctor ?? '',
    medicalSpecialty: kit.medicalSpecialty ? String(kit.medicalSpecialty.id) : '',
    sterilizationType: kit.sterilizationType ? String(kit.sterilizationType.id) : '',
    barcode: kit.barcode ?? '',
  };
}

function KitEditInfoForm({ id, kit }: { id: string; kit: EditedKit }) {
  const navigate = useNavigate();
  // Filled once, when the kit has been read.
  const initial = useMemo(() => kitValues(kit), [kit]);
  const form = useForm<KitInfoValues>({ resolver: zodResolver(kitInfoBaseSchema), defaultValues: initial });
  const values = useWatch({ control: form.control });
  const changed = FIELDS.some((field) => (values[field] ?? '') !== initial[field]);

  const submit = form.handleSubmit(async (edited) => {
    try {
      await saveKitEdit(id, { ...edited, barcode: initial.barcode });
    } catch (error) {
      console.error(error);
      toast.error(KIT_EDIT_FAILED);
      return;
    }
    toast.success(KIT_EDITED);
    navigate('/stock/kits');
  });

  return (
    <Form {...form}>
      <form onSubmit={submit} noValidate className="flex flex-col gap-6 rounded-lg bg-white p-6">
        {/* A message that comes or goes moves no field under the operator's finger. */}
        <MessageRoom>
          <KitInfoFields form={form} barcodePlaceholder="Escreva o código de barras" />
        </MessageRoom>
        <div className="screen-actions flex justify-end">
          <Button type="submit" size="lg" disabled={!changed || form.formState.isSubmitting}>
            Salvar
          </Button>
        </div>
      </form>
    </Form>
  );
}

export function KitEditInfoScreen() {
  const { id, kit } = useEditedKit();
  return kit ? <KitEditInfoForm id={id} kit={kit} /> : <HeartbeatLoader />;
}
