import { createContext, useContext, useEffect, useRef, useState, type ReactNode } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { toast } from 'sonner';
import { readInspectionKit } from '@/kitInspection/inspectionKit';
import type { InspectedKit } from '@/kitInspection/types';

// What this visit of the wizard has done: the kit scanned here and the steps it has been through.
// A kit left under `inspection-kit` by an earlier visit, or a step opened by its address, has no run
// and so cannot be weighed, labelled or sent to sterilization.
type Run = { kitId: string; itemsChecked: boolean; weighed: boolean };

export type WizardSteps = { items?: number; weighing: number };
export type RunNeed = 'items' | 'weighing';

type RunControl = {
  begin: (kitId: number | string) => void;
  markItemsChecked: () => void;
  markWeighed: () => void;
  check: (needs: RunNeed[]) => { kit: InspectedKit } | { step: number; message: string };
};

export const SCAN_FIRST = 'Leia o QR Code do kit para iniciar a inspeção.';
export const ITEMS_FIRST = 'Confira os itens do kit antes de continuar.';
export const WEIGHING_FIRST = 'Faça a conferência do peso do kit antes de imprimir a etiqueta.';

const RunContext = createContext<RunControl | null>(null);

export function InspectionRunProvider({ steps, children }: { steps: WizardSteps; children: ReactNode }) {
  const run = useRef<Run | null>(null);
  const [control] = useState<RunControl>(() => ({
    begin: (kitId) => {
      run.current = { kitId: String(kitId), itemsChecked: false, weighed: false };
    },
    markItemsChecked: () => {
      if (run.current) run.current.itemsChecked = true;
    },
    markWeighed: () => {
      if (run.current) run.current.weighed = true;
    },
    check: (needs) => {
      const kit = readInspectionKit();
      const current = run.current;
      if (!kit || !current || String(kit.id) !== current.kitId) return { step: 1, message: SCAN_FIRST };
      if (steps.items !== undefined && needs.includes('items') && !current.itemsChecked) {
        return { step: steps.items, message: ITEMS_FIRST };
      }
      if (needs.includes('weighing') && !current.weighed) return { step: steps.weighing, message: WEIGHING_FIRST };
      return { kit };
    },
  }));
  return <RunContext.Provider value={control}>{children}</RunContext.Provider>;
}

export function useInspectionRun(): RunControl {
  const control = useContext(RunContext);
  if (!control) throw new Error('useInspectionRun should be used within <InspectionRunProvider>');
  return control;
}

// Steps are drawn by the wizard's own route, so a sibling step is found from the address itself.
export function useStepNavigate() {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const base = pathname.replace(/\/+$/, '').replace(/\/step-\d+$/, '');
  return (step: number, options?: { replace?: boolean }) => {
    void navigate(`${base}/step-${step}`, options);
  };
}

// The stored kit, once the run shows it was scanned here and went through the steps before;
// otherwise nothing, and the operator is sent to the step that is missing.
export function useRunKit(needs: RunNeed[] = []): InspectedKit | undefined {
  const control = useInspectionRun();
  const goTo = useStepNavigate();
  const [verdict] = useState(() => control.check(needs));
  useEffect(() => {
    if ('step' in verdict) {
      toast.error(verdict.message);
      goTo(verdict.step, { replace: true });
    }
    // once, for the verdict taken when the step opened
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  return 'kit' in verdict ? verdict.kit : undefined;
}
