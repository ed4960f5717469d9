import { useState } from 'react';
import { useForm } from 'react-hook-form';
import { zodResolver } from '@hookform/resolvers/zod';
import { z } from 'zod';
import { toast } from 'sonner';
import { Button } from '@/components/Button';
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from '@/components/Dialog';
import { Form, MessageRoom } from '@/components/Form';
import { TextAreaField } from '@/components/fields';
import { logChecking } from './logChecking';
import { saveKit } from './saveKit';

export const REASON_MESSAGE = 'Use no mínimo 10 caracteres para informar o motivo de prosseguir com a divergência';

const schema = z.object({ weightDivergenceReason: z.string().min(10, REASON_MESSAGE) });
type DivergenceForm = z.infer<typeof schema>;

export type DivergenceConfirmDialogProps = {
  kit: { id: number | string; name?: string | null };
  handleFinish: () => void;
  open?: boolean;
  onOpenChange?: (open: boolean) => void;
};

// Going on with a divergence stores the reason on the kit; only a stored reason finishes the step.
export function DivergenceConfirmDialog({ kit, handleFinish, open = false, onOpenChange }: DivergenceConfirmDialogProps) {
  const form = useForm<DivergenceForm>({
    resolver: zodResolver(schema),
    mode: 'onChange',
    defaultValues: { weightDivergenceReason: '' },
  });
  const [saving, setSaving] = useState(false);

  const submit = async ({ weightDivergenceReason }: DivergenceForm) => {
    setSaving(true);
    try {
      await saveKit(kit.id, { hasWeightDivergence: true, weightDivergenceReason });
    } catch (error) {
      console.error(error);
      toast.error('Não foi possível salvar o motivo da divergência. Tente novamente.');
      setSaving(false);
      return;
    }
    toast.error('Inspeção realizada com divergência!');
    void logChecking(kit, { status: 'divergence', weightDivergenceReason });
    handleFinish();
  };

  return (
    <Dialog open={open} onOpenChange={(next) => !saving && onOpenChange?.(next)}>
      <DialogContent className="w-2/3 max-w-none">
        <DialogHeader>
          <DialogTitle>Confirmação</DialogTitle>
        </DialogHeader>
        <Form {...form}>
          <form onSubmit={form.handleSubmit(submit)} className="flex flex-col gap-4">
            <DialogDescription className="text-base text-slate-700">
              Você tem certeza que deseja prosseguir mesmo havendo divergência?
            </DialogDescription>
            {/* The message comes and goes while the reason is typed: its line is kept, so the hint and the
                buttons below stay where the finger expects them. */}
            <MessageRoom kind="kept">
              <TextAreaField
                form={form}
                fieldName="weightDivergenceReason"
                rows={3}
                placeholder="Informe o motivo de prosseguir com a divergência"
              />
            </MessageRoom>
            <p className="text-sm text-slate-500">Use no mínimo 10 caracteres</p>
            <div className="flex justify-end gap-2">
              <Button type="button" variant="ghost" className="text-blue-600" onClick={() => onOpenChange?.(false)} disabled={saving}>
                Voltar
              </Button>
              <Button type="submit" variant="destructive" disabled={!form.formState.isValid || saving}>
                Continuar com Divergência
              </Button>
            </div>
          </form>
        </Form>
      </DialogContent>
    </Dialog>
  );
}
