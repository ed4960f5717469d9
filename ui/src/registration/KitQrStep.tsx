import { useEffect, useRef, useState } from 'react';
import { QrCode } from 'lucide-react';
import { toast } from 'sonner';
import { ContinueOrNewDialog } from '@/components/ContinueOrNewDialog';
import { isOwnCode } from '@/lib/ownCode';
import { CODE_CHECK_FAILED, codeHolder } from '@/codes/codeHolder';
import { DISCARD_FAILED, discardRegistration } from './discardRegistration';
import { kitsDb } from '@/kitSteps/KitsDatabase';
import { KIT_BARCODE_KEY } from './kitBarcode';
import { useStoredKit } from './useStoredKit';
import { useGoToStep } from '@/wizard/useGoToStep';
import { useNewCode } from '@/kitSteps/useNewCode';

export const INVALID_CODE = 'QR Code Inválido';
export const KIT_CODE_EXISTS = 'QR Code já existe.';

export function KitQrStep() {
  const goTo = useGoToStep();
  const { loaded, kit } = useStoredKit();
  const [cleared, setCleared] = useState(false);
  const inProgress = !!kit?.name && !cleared;
  const [dismissed, setDismissed] = useState(false);
  const [discarding, setDiscarding] = useState(false);
  const checking = useRef(false);
  // A code read before the stored registration is known waits for it instead of being lost.
  const early = useRef<string>();

  const check = (code: string) => {
    if (!isOwnCode(code)) {
      toast.error(INVALID_CODE);
      return;
    }
    checking.current = true;
    codeHolder(code)
      .then(
        (holder) => {
          if (holder) {
            toast.error(KIT_CODE_EXISTS);
            return;
          }
          localStorage.setItem(KIT_BARCODE_KEY, code);
          goTo(2);
        },
        (error) => {
          console.error(error);
          toast.error(CODE_CHECK_FAILED);
        },
      )
      .finally(() => {
        checking.current = false;
      });
  };

  useNewCode((code) => {
    if (!loaded) {
      early.current = code;
      return;
    }
    // While a registration is stored, codes wait for the operator's choice.
    if (inProgress || checking.current) return;
    check(code);
  });

  useEffect(() => {
    const code = early.current;
    if (!loaded || !code) return;
    early.current = undefined;
    if (!inProgress) check(code);
    // Once, when the stored registration is known.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [loaded]);

  return (
    <div className="flex flex-col items-center gap-4 rounded-lg bg-white p-10 text-center">
      <QrCode size={80} aria-hidden />
      <h2 className="text-2xl font-semibold">Leitura do QR Code</h2>
      <p>Cole a etiqueta no Kit e escaneie o QR Code para iniciar o cadastro.</p>
      <ContinueOrNewDialog
        title="Você deseja iniciar um novo cadastro?"
        description="Há um cadastro iniciado anteriormente, você deseja continuar ou iniciar um novo?"
        isOpen={inProgress && !dismissed}
        onContinue={() => {
          setDismissed(true);
          goTo(2);
        }}
        working={discarding}
        onNew={() => {
          setDiscarding(true);
          discardRegistration(kitsDb)
            .then(
              () => setCleared(true),
              (error) => {
                console.error(error);
                toast.error(DISCARD_FAILED);
              },
            )
            .finally(() => setDiscarding(false));
        }}
      />
    </div>
  );
}
