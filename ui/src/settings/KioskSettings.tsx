import { useEffect, useState } from 'react';
import { useForm } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import { useNavigate } from 'react-router';
import { ArrowLeftRight } from 'lucide-react';
import { Button } from '@/components/Button';
import { Form, MessageRoom } from '@/components/Form';
import { OptionButtonsField, TextField } from '@/components/fields';
import { Logo } from '@/layout/Logo';
import { cn } from '@/lib/cn';
import { STRAPI_URL } from '@/lib/env';
import { useAuth } from '@/session/AuthProvider';
import { saveKioskSettings } from '@/session/kioskSettings';
import type { KioskSettings as StoredSettings } from '@/lib/records';
import { CameraPreview } from './CameraPreview';
import { cameraFields } from './cameraFields';
import { KioskProfileSelect } from './KioskProfileSelect';
import { kioskSettingsSchema, type KioskSettingsInput, type KioskSettingsValues } from './kioskSettingsSchema';
import { DEFAULT_KIOSK_TYPE, findKioskType, KIOSK_TYPES } from './kioskTypes';
import { formInitialValues, isUnchanged, keptValues, readLocationDepartmentId, settingsToStore } from './saveSettings';
import { useCameras } from './useCameras';

type Props = { values?: StoredSettings; edit?: boolean };

function initialValues(values: StoredSettings | undefined): KioskSettingsInput {
  // Text fields start empty; only the server address has a value of its own.
  return { server_address: STRAPI_URL, ...(values ?? {}) } as KioskSettingsInput;
}

export function KioskSettings({ values, edit = false }: Props) {
  const navigate = useNavigate();
  const { logout } = useAuth();
  const [defaults] = useState(() => initialValues(values));
  const form = useForm<KioskSettingsInput, unknown, KioskSettingsValues>({
    resolver: zodResolver(kioskSettingsSchema),
    defaultValues: defaults,
  });
  const { devices, invertDevices } = useCameras();

  const keltoType = form.watch('kelto_type');
  const location = form.watch('location');
  const kioskType = findKioskType(keltoType);
  const camerasQty = kioskType?.camerasQty ?? 1;
  const hasBalance = kioskType?.hasBalance ?? false;

  useEffect(() => {
    if (!keltoType) form.setValue('kelto_type', DEFAULT_KIOSK_TYPE);
  }, [keltoType, form]);

  useEffect(() => {
    const fields = cameraFields(
      devices.map((device) => device.deviceId),
      camerasQty,
    );
    form.setValue('login_camera', fields.login_camera);
    form.setValue('balance_camera', fields.balance_camera);
  }, [devices, camerasQty, form]);

  const submit = async (submitted: KioskSettingsValues) => {
    const validated = keptValues(submitted);
    if (edit && isUnchanged(validated, formInitialValues(values ?? {}, STRAPI_URL))) {
      navigate(-1);
      return;
    }
    let departmentId: string;
    try {
      departmentId = await readLocationDepartmentId(validated.location);
    } catch (error) {
      console.error('Could not read the location department:', error);
      return;
    }
    saveKioskSettings(settingsToStore(validated, departmentId));
    // New settings apply from the next login on.
    logout();
  };

  const twoCameras = camerasQty === 2;
  const loginCamera = devices[0]?.deviceId;
  const sensorCamera = twoCameras ? devices[1]?.deviceId : undefined;

  return (
    <div className="h-full overflow-y-auto pb-4">
      <Form {...form}>
        <form onSubmit={form.handleSubmit(submit)} noValidate className="mx-auto flex max-w-4xl flex-col gap-6 p-8">
          <Logo className="mx-auto h-32" />
          {/* A message that comes or goes moves no field: the next tap lands where it was aimed. */}
          <MessageRoom>
            <OptionButtonsField
              form={form}
              fieldName="kelto_type"
              defaultValue={DEFAULT_KIOSK_TYPE}
              options={[...KIOSK_TYPES]}
              optionLabel="label"
              optionValue="value"
            />
            <div className="grid grid-cols-2 gap-6">
              <KioskProfileSelect key={hasBalance ? 'with-scale' : 'without-scale'} form={form} hasBalance={hasBalance} />
              <TextField
                form={form}
                fieldName="server_address"
                fieldLabel="Endereço do servidor"
                placeholder="Informe o endereço do servidor"
                readOnly
              />
            </div>
            <div className="grid grid-cols-2 gap-6">
              <TextField
                form={form}
                fieldName="inactivity_minutes"
                fieldLabel="Inatividade em minutos para logout"
                placeholder="Informe a inatividade em minutos para logout"
                inputMode="numeric"
              />
              <TextField
                form={form}
                fieldName="notification_seconds"
                fieldLabel="Intervalo de notificação em segundos"
                placeholder="Informe o intervalo de notificação em segundos"
                inputMode="numeric"
              />
            </div>
            <TextField
              form={form}
              fieldName="thermometer_dir_path"
              fieldLabel="Diretório de arquivos do termômetro"
              placeholder="Informe o diretório de arquivos do termômetro"
            />
            <div className={cn('flex items-center gap-4', twoCameras ? 'flex-row' : 'flex-col')}>
              <CameraPreview form={form} fieldName="login_camera" fieldLabel="Câmera login" deviceId={loginCamera} />
              <Button type="button" variant="soft" onClick={invertDevices} className="shrink-0 gap-2" aria-label="Trocar Câmera">
                <ArrowLeftRight className="h-5 w-5" />
                {!twoCameras && <span>Trocar Câmera</span>}
              </Button>
              {twoCameras && <CameraPreview form={form} fieldName="balance_camera" fieldLabel="Câmera sensor" deviceId={sensorCamera} />}
            </div>
            {keltoType === 'FULL' && (
              <TextField form={form} fieldName="balance_check" fieldLabel="Checagem do sensor" placeholder="Checagem do sensor" disabled />
            )}
            <TextField form={form} fieldName="qrcode_check" fieldLabel="Checagem do QRcode" placeholder="Checagem do QRcode" disabled />
            {edit && (
              <TextField
                form={form}
                fieldName="touchscreen"
                fieldLabel="Calibração do touchscreen"
                placeholder="Calibração do touchscreen"
                disabled
              />
            )}
          </MessageRoom>
          <div className="flex justify-end gap-4">
            {edit && (
              <Button type="button" variant="soft" size="lg" className="uppercase" onClick={() => navigate(-1)}>
                Voltar
              </Button>
            )}
            <Button type="submit" size="lg" className="uppercase" disabled={!location || form.formState.isSubmitting}>
              Salvar
            </Button>
          </div>
        </form>
      </Form>
    </div>
  );
}
