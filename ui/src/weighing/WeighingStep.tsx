import type { ReactNode } from 'react';
import { ArrowDown, ArrowUp, LoaderCircle, Package, PackageCheck, PackageX } from 'lucide-react';
import { AlertDialog, AlertDialogContent, AlertDialogTitle } from '@/components/AlertDialog';
import { Button } from '@/components/Button';
import { cn } from '@/lib/cn';
import { useWeighing } from './useWeighing';

export type WeighingStepProps = {
  partialMessage: string;
  continueLabel?: string;
  onSuccess: (readings: number[]) => void;
  handleBack: () => void;
  handleContinue: () => void;
  // The owner's own reason to hold the continue button, such as a save in progress.
  continueDisabled?: boolean;
};

function Spinner() {
  return <LoaderCircle className="mr-2 h-4 w-4 animate-spin" aria-hidden />;
}

// A modal panel with no way to close it but the weighing itself.
function ScaleDialog({ open, title, tone, children }: { open: boolean; title: ReactNode; tone: 'blue' | 'amber'; children: ReactNode }) {
  return (
    <AlertDialog open={open}>
      <AlertDialogContent
        onEscapeKeyDown={(event) => event.preventDefault()}
        className={cn('flex w-1/2 max-w-none flex-col items-center gap-6 text-center', tone === 'blue' ? 'bg-blue-50' : 'bg-amber-50')}
      >
        <AlertDialogTitle className="text-xl font-medium">{title}</AlertDialogTitle>
        {children}
      </AlertDialogContent>
    </AlertDialog>
  );
}

export function WeighingStep({
  partialMessage,
  continueLabel = 'Continuar',
  onSuccess,
  handleBack,
  handleContinue,
  continueDisabled = false,
}: WeighingStepProps) {
  const { state, advance, tareFromPrompt, tareAfterDivergence, restart } = useWeighing(onSuccess);
  const { readings, placeOpen, tareOpen, waiting, divergent, tared, busy, accepted } = state;
  const shown = readings.length > 0 && !placeOpen;

  let heading = 'Faça a leitura do kit';
  if (shown) heading = divergent ? 'Há divergências entre as leituras.' : 'Leitura bem sucedida, pode prosseguir.';
  let icon = <Package size={80} className="text-slate-500" />;
  if (shown) icon = divergent ? <PackageX size={80} className="text-red-500" /> : <PackageCheck size={80} className="text-green-500" />;

  return (
    <div className="flex flex-col gap-4" data-testid="weighing-step">
      <div className="flex flex-col items-center gap-4 rounded-lg bg-white p-8 shadow-sm">
        <h2 className="text-2xl font-semibold">{heading}</h2>
        {divergent ? (
          <div className="max-w-2xl rounded-md bg-amber-100 p-4 text-amber-900">
            {tared ? (
              <>
                <p>
                  Revise cuidadosamente o kit, verifique se todos os itens estão corretos e
                  <strong> coloque novamente o kit no sensor.</strong>
                </p>
                <p className="mt-2">
                  Após confirmar que está tudo certo com o kit, clique no botão <strong>Refazer Processo</strong>.
                </p>
              </>
            ) : (
              <p>
                Para prosseguir, <strong>remova todos os objetos do sensor</strong> e clique em <strong>Tarar</strong>.
              </p>
            )}
          </div>
        ) : null}
        {icon}
      </div>
      <div className="screen-actions flex items-center justify-between">
        <Button type="button" variant="outline" disabled={busy} onClick={handleBack}>
          Voltar
        </Button>
        <div className="flex gap-2">
          {divergent && !tared ? (
            <Button type="button" variant="destructive" disabled={busy} onClick={tareAfterDivergence}>
              {busy ? <Spinner /> : null}
              Tarar
            </Button>
          ) : null}
          {divergent ? (
            <Button type="button" variant="warning" disabled={!tared || busy} onClick={restart}>
              Refazer Processo
            </Button>
          ) : null}
          <Button type="button" disabled={!accepted || continueDisabled} onClick={handleContinue}>
            {continueLabel}
          </Button>
        </div>
      </div>

      <ScaleDialog
        open={placeOpen}
        tone="blue"
        title={waiting ? `Retire o ${partialMessage} do sensor` : `Certifique-se que o ${partialMessage} esteja no sensor`}
      >
        {waiting ? (
          <ArrowUp size={80} className="animate-bounce text-orange-500" aria-hidden />
        ) : (
          <>
            <p>Clique no botão "Avançar" para continuar.</p>
            <ArrowDown size={80} className="animate-bounce text-orange-500" aria-hidden />
            <Button type="button" size="lg" disabled={busy} onClick={advance}>
              {busy ? <Spinner /> : null}
              Avançar
            </Button>
          </>
        )}
      </ScaleDialog>

      <ScaleDialog open={tareOpen} tone="amber" title="Percebi que tem uma alteração no sensor.">
        <p>
          Caso tenha algum objeto do sensor, remova.
          <br />E aperte o botão "Tarar".
        </p>
        <ArrowUp size={80} className="animate-bounce text-orange-500" aria-hidden />
        <Button type="button" size="lg" variant="warning" disabled={busy} onClick={tareFromPrompt}>
          {busy ? <Spinner /> : null}
          Tarar
        </Button>
      </ScaleDialog>
    </div>
  );
}
