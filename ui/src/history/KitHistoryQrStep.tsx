import { useEffect, useRef } from 'react';
import { useNavigate } from 'react-router';
import { QrCode } from 'lucide-react';
import { toast } from 'sonner';
import { getRecords } from '@/lib/backend';
import { QrReader } from '@/wizard/QrReader';

export const KIT_NOT_FOUND = 'Kit não encontrado.';
export const KIT_READ_FAILED = 'Não foi possível buscar o kit. Tente novamente.';

export function kitByBarcodeParams(code: string): string {
  return new URLSearchParams({ 'filters[barcode]': code, populate: 'kitItems,kitItems.photo' }).toString();
}

export function KitHistoryQrStep() {
  const qrCode = QrReader();
  const navigate = useNavigate();
  const latestScan = useRef(0);

  useEffect(() => {
    if (!qrCode) return;
    const scan = ++latestScan.current;
    getRecords<{ id: number }>({ entity: 'kits', params: kitByBarcodeParams(qrCode) }).then(
      (reply) => {
        if (scan !== latestScan.current) return;
        const kit = Array.isArray(reply?.data) ? reply.data[0] : undefined;
        if (kit) navigate({ pathname: 'step-2', search: `?${new URLSearchParams({ kit: String(kit.id) })}` });
        else toast.error(KIT_NOT_FOUND);
      },
      () => {
        if (scan === latestScan.current) toast.error(KIT_READ_FAILED);
      },
    );
  }, [qrCode, navigate]);

  return (
    <div className="flex flex-col items-center gap-4 py-16 text-center">
      <QrCode size={80} className="text-slate-700" />
      <h2 className="text-2xl font-bold">Leitura do QR Code</h2>
      <p className="text-lg">Escaneie o QR Code do kit para verificar o histórico.</p>
    </div>
  );
}
