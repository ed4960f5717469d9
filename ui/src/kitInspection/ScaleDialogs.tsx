import { ArrowDown, ArrowUp } from 'lucide-react';
import { AlertDialog, AlertDialogContent, AlertDialogTitle } from '@/components/AlertDialog';
import { Button } from '@/components/Button';
import { cn } from '@/lib/cn';

// The two prompts and the warning have no close control: only their own button closes them.
const keepOpen = (event: Event) => event.preventDefault();

function Arrow({ up }: { up?: boolean }) {
  const Icon = up ? ArrowUp : ArrowDown;
  return <Icon size={80} aria-hidden className="mx-auto animate-bounce text-orange-500" style={{ animationDuration: '2.5s' }} />;
}

export function PlaceKitPrompt({ open, onNext }: { open: boolean; onNext: () => void }) {
  return (
    <AlertDialog open={open}>
      <AlertDialogContent onEscapeKeyDown={keepOpen} aria-describedby={undefined}>
        <AlertDialogTitle className="sr-only">Posicione o kit</AlertDialogTitle>
        <div className="rounded-md bg-blue-100 p-4 text-blue-900">
          <p>Certifique-se que o Kit esteja completo e no Sensor.</p>
          <p> Clique no botão &quot;Avançar&quot; para continuar.</p>
        </div>
        <Arrow />
        <Button onClick={onNext}>Avançar</Button>
      </AlertDialogContent>
    </AlertDialog>
  );
}

export function TarePrompt({ open, onTare }: { open: boolean; onTare: () => void }) {
  return (
    <AlertDialog open={open}>
      <AlertDialogContent onEscapeKeyDown={keepOpen} aria-describedby={undefined}>
        <AlertDialogTitle className="sr-only">Tarar a balança</AlertDialogTitle>
        <div className="rounded-md bg-amber-100 p-4 text-amber-900">
          <p>Percebi que existe uma alteração no sensor. </p>
          <p> Caso tenha algum objeto do sensor, remova. </p>
          <p> E aperte o botão &quot;Tarar&quot;.</p>
        </div>
        <Arrow up />
        <Button onClick={onTare}>Tarar</Button>
      </AlertDialogContent>
    </AlertDialog>
  );
}

export function LastDivergenceWarning({ open, onContinue }: { open: boolean; onContinue: () => void }) {
  return (
    <AlertDialog open={open}>
      <AlertDialogContent onEscapeKeyDown={keepOpen} aria-describedby={undefined}>
        <AlertDialogTitle>Atenção</AlertDialogTitle>
        <div className={cn('flex flex-col gap-1 text-slate-700')}>
          <p>Este kit apresentou divergência na última conferência.</p>
          <p> Caso o problema persista, será necessário recadastrar o kit.</p>
        </div>
        <Button variant="destructive" onClick={onContinue}>
          Continuar para conferência
        </Button>
      </AlertDialogContent>
    </AlertDialog>
  );
}
