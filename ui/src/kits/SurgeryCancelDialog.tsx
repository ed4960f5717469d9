import { useState } from 'react';
import { useForm } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import { Dialog } from 'primereact/dialog';
import { toast } from 'sonner';
import { z } from 'zod';
import { Button } from '@/components/Button';
import { Form, MessageRoom } from '@/components/Form';
import { TextAreaField } from '@/components/fields';
import { reloadWithToast } from '@/lib/toastAfterReload';
import { cancelSurgery, MIN_REASON_LENGTH, REASON_MESSAGE } from './cancelSurgery';

const cancelSchema = z.object({ cancellationReason: z.string().min(MIN_REASON_LENGTH, REASON_MESSAGE) });
type CancelValues = z.infer<typeof cancelSchema>;

export const CANCELLED = 'Cirurgia cancelada com sucesso!';
export const CANCEL_FAILED = 'Não foi possível cancelar a cirurgia. Tente novamente.';

export type SurgeryCancelDialogProps = { surgeryId: number | string; open?: boolean };

export function SurgeryCancelDialog({ surgeryId, open = false }: SurgeryCancelDialogProps) {
  const [visible, setVisible] = useState(open);
  const [saving, setSaving] = useState(false);
  const form = useForm<CancelValues>({
    resolver: zodResolver(cancelSchema),
    defaultValues: { cancellationReason: '' },
    mode: 'onTouched',
  });
  const reason = form.watch('cancellationReason') ?? '';

  const submit = async ({ cancellationReason }: CancelValues) => {
    setSaving(true);
    try {
      await cancelSurgery(surgeryId, cancellationReason);
    } catch (error) {
      console.error(error);
      toast.error(CANCEL_FAILED);
      setSaving(false);
      return;
    }
    // The lists behind the dialog are drawn again with the surgery cancelled.
    reloadWithToast(CANCELLED);
  };

  return (
    <Dialog header="Confirmação" visible={visible} onHide={() => setVisible(false)} style={{ width: '66vw' }} modal>
      <Form {...form}>
        <form onSubmit={form.handleSubmit(submit)} className="flex flex-col gap-2">
          <p>Você tem certeza que deseja cancelar essa cirurgia?</p>
          {/* The message's line is kept: the hint and the buttons stay put while it comes and goes. */}
          <MessageRoom kind="kept">
            <TextAreaField form={form} fieldName="cancellationReason" rows={3} placeholder="Informe o motivo do cancelamento" />
          </MessageRoom>
          <small className="text-slate-500">Use no mínimo 10 caracteres</small>
          <div className="mt-4 flex justify-end gap-2">
            <Button type="button" variant="ghost" className="text-blue-600" onClick={() => setVisible(false)} disabled={saving}>
              Voltar
            </Button>
            <Button type="submit" variant="destructive" disabled={saving || reason.length < MIN_REASON_LENGTH}>
              Cancelar Cirurgia
            </Button>
          </div>
        </form>
      </Form>
    </Dialog>
  );
}
