import { useState } from 'react';
import { Printer } from 'lucide-react';
import { Button } from '@/components/Button';
import { applyKitTransition, KitLocation, KitTransitions } from '@/kits';
import { useAuth } from '@/session';
import { useRunKit } from './inspectionRun';
import { KitLabel } from './KitLabel';

export function LabelPrintStep() {
  const kit = useRunKit(['items', 'weighing']);
  const { authUser } = useAuth();
  const [printing, setPrinting] = useState(false);
  if (!kit) return null;

  // At the Inspection kiosk a printed label sends the kit to sterilization; the stored kit keeps the
  // status it was scanned with, so every print saves it again.
  const afterPrint = async () => {
    setPrinting(true);
    try {
      if (Number(authUser?.user?.location?.id) === KitLocation.Inspection) {
        await applyKitTransition(kit, KitTransitions.InspectionPrintTag);
      }
    } finally {
      setPrinting(false);
    }
  };

  return (
    <div className="mx-auto flex w-1/2 flex-col items-center gap-6 rounded-md border p-8 text-center">
      <h2 className="text-xl font-semibold">Imprima a etiqueta e cole no kit após estar devidamente embalado.</h2>
      <KitLabel
        qrCodeText={kit.barcode ?? ''}
        kitName={kit.name ?? ''}
        kitItensCount={kit.kitItems?.length ?? 0}
        onAfterPrint={() => void afterPrint()}
        button={
          <Button variant="success" size="lg" className="h-16 gap-3 text-lg" disabled={printing}>
            <Printer aria-hidden />
            Imprimir Etiqueta
          </Button>
        }
      />
    </div>
  );
}
