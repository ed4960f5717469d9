import { QrCode } from 'lucide-react';

export function QRCodeStep() {
  return (
    <div className="flex flex-col items-center gap-4 py-16 text-center">
      <QrCode size={120} className="text-slate-700" />
      <h2 className="text-2xl font-bold">Leitura do QR Code</h2>
      <p className="text-lg">Escaneie o QR Code do kit ou item para consultar as informações.</p>
    </div>
  );
}
