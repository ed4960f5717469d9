import { useEffect, useRef, useState } from 'react';
import { useLiveQuery } from 'dexie-react-hooks';
import { QrCode } from 'lucide-react';
import { toast } from 'sonner';
import { ContinueOrNewDialog } from '@/components/ContinueOrNewDialog';
import { isOwnCode } from '@/lib/ownCode';
import { CODE_CHECK_FAILED, codeHolder } from '@/codes/codeHolder';
import { useQrReader } from '@/wizard/QrReader';
import { clearItemsDatabase, itemsDatabase, PENDING_ITEM_KEY } from './ItemsDatabase';
import { useGoToStep } from '@/wizard/useGoToStep';

export const ITEM_BARCODE_KEY = 'item-barcode';

export function ItemQrStep() {
  const code = useQrReader();
  const goToStep = useGoToStep();
  // undefined while the first read is under way, null when there is no pending item.
  const pending = useLiveQuery(async () => (await itemsDatabase.items.get(PENDING_ITEM_KEY)) ?? null, []);
  const [dismissed, setDismissed] = useState(false);
  const checking = useRef(false);
  // The reader holds a code for a moment; it is handled once, not again when the pending item changes.
  const handled = useRef<string>();
  const resumeOpen = !dismissed && !!pending?.name;

  useEffect(() => {
    if (!code) handled.current = undefined;
    if (pending === undefined || resumeOpen || !code || checking.current || handled.current === code) return;
    handled.current = code;
    if (!isOwnCode(code)) {
      toast.error('QR Code Inválido');
      return;
    }
    checking.current = true;
    codeHolder(code)
      .then((holder) => {
        if (holder) {
          toast.error('QR Code já existe.');
          return;
        }
        localStorage.setItem(ITEM_BARCODE_KEY, code);
        goToStep(2);
      })
      .catch((error) => {
        console.error(error);
        toast.error(CODE_CHECK_FAILED);
      })
      .finally(() => {
        checking.current = false;
      });
  }, [code, pending, resumeOpen, goToStep]);

  return (
    <div className="flex flex-col items-center gap-4 rounded-lg bg-white p-12 text-center shadow-sm">
      <QrCode size={96} className="text-orange-400" aria-hidden />
      <h2 className="text-2xl font-semibold">Leitura do QR Code</h2>
      <p className="text-slate-600">Cole a etiqueta no Item e escaneie o QR Code para iniciar o cadastro.</p>
      <ContinueOrNewDialog
        title="Você deseja iniciar um novo cadastro?"
        description="Há um cadastro iniciado anteriormente, você deseja continuar ou iniciar um novo?"
        isOpen={resumeOpen}
        onContinue={() => {
          setDismissed(true);
          goToStep(2);
        }}
        onNew={() => {
          setDismissed(true);
          void clearItemsDatabase();
        }}
      />
    </div>
  );
}
