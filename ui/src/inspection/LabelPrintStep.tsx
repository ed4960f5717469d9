import { useState } from 'react';
import { Printer } from 'lucide-react';
import { toast } from 'sonner';
import { Button } from '@/components/Button';
import { applyKitTransition, KitLocation, KitTransitions, movedKit } from '@/kits';
import { useAuth } from '@/session';
import { storeInspectionKit } from '@/kitInspection/inspectionKit';
import { useRunKit } from './inspectionRun';
import { KitLabel } from './KitLabel';
import type { PrintOutcome } from './printOutcome';
import type { InspectedKit } from '@/kitInspection/types';

export const LABEL_NOT_PRINTED = 'A etiqueta não foi impressa. Verifique a impressora e tente novamente.';
export const PRINT_CANCELLED = 'Impressão cancelada: nenhuma etiqueta foi impressa.';

export function LabelPrintStep() {
  const scanned = useRunKit(['items', 'weighing']);
  const { authUser } = useAuth();
  const [printing, setPrinting] = useState(false);
  // The kit as it now stands: once it went to sterilization, printing again changes nothing.
  const [kit, setKit] = useState<InspectedKit | undefined>(scanned);
  if (!kit) return null;

  // At the Inspection kiosk a label that went to the printer sends the kit to sterilization;
  // a cancelled dialog leaves the kit where it is.
  const afterPrint = async (outcome: PrintOutcome) => {
    if (outcome === 'cancelled') {
      toast.info(PRINT_CANCELLED);
      return;
    }
    if (outcome === 'failed') {
      toast.error(LABEL_NOT_PRINTED);
      return;
    }
    if (Number(authUser?.user?.location?.id) !== KitLocation.Inspection) return;
    setPrinting(true);
    try {
      if (await applyKitTransition(kit, KitTransitions.InspectionPrintTag)) {
        const sent = movedKit(kit, KitTransitions.InspectionPrintTag);
        storeInspectionKit(sent);
        setKit(sent);
      }
    } finally {
      setPrinting(false);
    }
  };

  return (
    // Wide enough for the sentence on one line: under the header and the module menu the print
    // button then stays above the screen's bottom edge.
    <div className="mx-auto flex w-2/3 flex-col items-center gap-4 rounded-md border p-6 text-center">
      <h2 className="text-xl font-semibold">Imprima a etiqueta e cole no kit após estar devidamente embalado.</h2>
      <KitLabel
        qrCodeText={kit.barcode ?? ''}
        kitName={kit.name ?? ''}
        kitItensCount={kit.kitItems?.length ?? 0}
        onAfterPrint={(outcome) => void afterPrint(outcome)}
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
