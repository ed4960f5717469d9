import { useEffect, useRef, useState } from 'react';
import { QrCode } from 'lucide-react';
import { toast } from 'sonner';
import { LoadingOverlay } from '@/components/LoadingOverlay';
import { applyArrivalTransition } from '@/kits';
import { invoke } from '@/lib/invoke';
import { useAuth } from '@/session';
import { useQrReader } from '@/wizard/QrReader';
import { storeInspectionKit } from '@/kitInspection/inspectionKit';
import { useInspectionRun, useStepNavigate } from './inspectionRun';
import type { InspectedKit } from '@/kitInspection/types';

export const KIT_POPULATE = 'kitItems,kitItems.photo,location,status';

export function findKitByBarcode(code: string) {
  return invoke<{ data?: InspectedKit[] | null }>('get', {
    input: { entity: 'kits', params: `filters[barcode]=${encodeURIComponent(code)}&populate=${KIT_POPULATE}` },
  });
}

export function InspectionQrStep() {
  const code = useQrReader();
  const { authUser } = useAuth();
  const run = useInspectionRun();
  const goTo = useStepNavigate();
  const [reading, setReading] = useState(false);
  // A read or save that ends after the operator left this step must not bring the operator back.
  const shown = useRef(true);
  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
    };
  }, []);

  useEffect(() => {
    if (!code || reading) return;
    const scan = async () => {
      setReading(true);
      let kits: InspectedKit[];
      try {
        kits = (await findKitByBarcode(code))?.data ?? [];
      } catch (error) {
        console.error(error);
        if (!shown.current) return;
        toast.error('Não foi possível ler o kit. Tente novamente.');
        setReading(false);
        return;
      }
      if (!shown.current) return;
      const kit = kits[0];
      if (!kit) {
        toast.error('Kit não encontrado.');
        setReading(false);
        return;
      }
      storeInspectionKit(kit);
      run.begin(kit.id);
      // The later steps compare with the kit as it stands after its arrival, not as it was read.
      const arrived = await applyArrivalTransition(kit, authUser);
      if (!shown.current) return;
      storeInspectionKit(arrived);
      goTo(2);
    };
    void scan();
    // a new code starts a read; the others are read through refs of this render
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [code]);

  return (
    // Under the header and the module menu little height is left: the icon goes beside the heading
    // and the scan instruction comes first, so both lines stay in view.
    <div className="relative flex flex-col items-center gap-3 py-4 text-center">
      {reading ? <LoadingOverlay /> : null}
      <div className="flex items-center gap-4">
        <QrCode size={48} aria-hidden />
        <h2 className="text-2xl font-semibold">Leitura do QR Code</h2>
      </div>
      <p>Escaneie o QR Code do kit para iniciar a inspeção.</p>
      <p>Caso o kit já esteja no sensor, por favor retire-o.</p>
    </div>
  );
}
