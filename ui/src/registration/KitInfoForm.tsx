import { useForm } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import { Button } from '@/components/Button';
import { Form, MessageRoom } from '@/components/Form';
import { HeartbeatLoader } from '@/components/HeartbeatLoader';
import { isOwnCode } from '@/lib/ownCode';
import { KIT_KEY, kitsDb, type StoredKit } from '@/kitSteps/KitsDatabase';
import { storedKitBarcode } from './kitBarcode';
import { KitInfoFields } from '@/kitSteps/KitInfoFields';
import { kitInfoSchema, type KitInfoValues } from '@/kitSteps/kitInfoSchema';
import { useStoredKit } from './useStoredKit';
import { useGoToStep } from '@/wizard/useGoToStep';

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
        {/* A message that comes or goes moves no field under the operator's finger. */}
        <MessageRoom>
          <KitInfoFields form={form} />
        </MessageRoom>
        <div className="screen-actions flex justify-end">
          <Button type="submit" disabled={form.formState.isSubmitting}>
            Continuar
          </Button>
        </div>
      </form>
    </Form>
  );
}
