import { useRef } from 'react';
import { QrCode } from 'lucide-react';
import { toast } from 'sonner';
import { Button } from '@/components/Button';
import { useNewCode } from './useNewCode';
import { CODE_CHECK_FAILED, codeHolder, type OwnRecords } from '@/codes/codeHolder';
import { CODE_EXISTS, localDuplicateMessage } from './itemCodeCheck';

export type KitItemQrStepProps = {
  onNext: (barcode: string | undefined) => void;
  // The item being changed, left out of the duplicate tests.
  itemId?: number;
  // Backend records that are this very item (as a resumed registration created it), no duplicates of it.
  own?: OwnRecords;
  // The name of another pending item of this kit that has the code, if any.
  findLocalDuplicate: (code: string, itemId?: number) => Promise<string | undefined>;
};

export function KitItemQrStep({ onNext, itemId, own, findLocalDuplicate }: KitItemQrStepProps) {
  const checking = useRef(false);

  useNewCode((code) => {
    if (checking.current) return;
    checking.current = true;
    (async () => {
      const duplicate = await findLocalDuplicate(code, itemId);
      if (duplicate !== undefined) {
        toast.error(localDuplicateMessage(duplicate));
        return;
      }
      let taken: boolean;
      try {
        taken = (await codeHolder(code, own)) !== undefined;
      } catch (error) {
        console.error(error);
        toast.error(CODE_CHECK_FAILED);
        return;
      }
      if (taken) toast.error(CODE_EXISTS);
      else onNext(code);
    })()
      .catch((error) => console.error(error))
      .finally(() => {
        checking.current = false;
      });
  });

  return (
    <div className="flex flex-col items-center gap-4 py-6 text-center">
      <QrCode size={80} aria-hidden />
      <h2 className="text-2xl font-semibold">Leitura do QR Code</h2>
      <p>Cole a etiqueta no Item e escaneie o QR Code para iniciar o cadastro.</p>
      <div className="flex items-center gap-2 self-end text-sm text-slate-500">
        <span>Não possui o QR Code ou é uma caixa?</span>
        <Button type="button" variant="outline" size="sm" tabIndex={-1} onClick={() => onNext(undefined)}>
          Pular
        </Button>
      </div>
    </div>
  );
}
