import { useEffect, useRef, useState } from 'react';
import { toast } from 'sonner';
import { LoaderCircle } from 'lucide-react';
import { ZoomableImage } from '@/components/ZoomableImage';
import { mediaUrl } from '@/lib/mediaUrl';
import type { Media } from '@/lib/records';
import { useQrReader } from '@/wizard/QrReader';

export type ScanKit = {
  id: number | string;
  name?: string | null;
  barcode?: string | null;
  photo?: Media | null;
  [field: string]: unknown;
};

export type KitScanListProps<K extends ScanKit> = {
  kits: K[];
  // May answer false (or a promise of false) when the work the scan started failed: the kit then goes
  // back to the available side so it can be scanned again. Nothing waits for it.
  onSelectKit?: (kit: K) => unknown;
  onTarget?: (selected: K[]) => void;
};

const sameId = (a: ScanKit, b: ScanKit) => String(a.id) === String(b.id);

// The operator ticks off a surgery's kits by scanning them, one side available, the other selected.
export function KitScanList<K extends ScanKit>({ kits, onSelectKit, onTarget }: KitScanListProps<K>) {
  const [all] = useState(kits);
  const [available, setAvailable] = useState(kits);
  const [selected, setSelected] = useState<K[]>([]);
  const [pending, setPending] = useState<Set<string>>(() => new Set());
  const selectedRef = useRef(selected);
  selectedRef.current = selected;
  const onSelectRef = useRef(onSelectKit);
  onSelectRef.current = onSelectKit;
  const onTargetRef = useRef(onTarget);
  onTargetRef.current = onTarget;
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const qrCode = useQrReader();

  useEffect(() => {
    if (!qrCode) return;
    const kit = all.find((candidate) => candidate.barcode === qrCode);
    if (!kit) {
      toast.error('Kit não encontrado nesta cirurgia');
      return;
    }
    if (selectedRef.current.some((chosen) => sameId(chosen, kit))) {
      toast.warning('Kit ja selecionado nesta cirurgia');
      return;
    }
    selectedRef.current = [...selectedRef.current, kit];
    setSelected(selectedRef.current);
    setAvailable((list) => list.filter((candidate) => !sameId(candidate, kit)));
    const outcome = onSelectRef.current?.(kit);
    if (outcome instanceof Promise) {
      const key = String(kit.id);
      setPending((keys) => new Set(keys).add(key));
      void outcome
        .then(
          (ok) => ok !== false,
          () => false,
        )
        .then((ok) => {
          if (!mounted.current) return;
          setPending((keys) => {
            const next = new Set(keys);
            next.delete(key);
            return next;
          });
          if (!ok) giveBack(kit);
        });
    } else if (outcome === false) {
      giveBack(kit);
    }
    // a new code is the only trigger; the lists are read through refs
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [qrCode]);

  function giveBack(kit: K) {
    selectedRef.current = selectedRef.current.filter((chosen) => !sameId(chosen, kit));
    setSelected(selectedRef.current);
    setAvailable((list) => (list.some((candidate) => sameId(candidate, kit)) ? list : [...list, kit]));
  }

  useEffect(() => {
    if (selected.length > 0) onTargetRef.current?.(selected);
  }, [selected]);

  return (
    <div className="grid grid-cols-2 gap-4">
      <ScanPanel title="Kits disponíveis: " kits={available} pending={pending} testId="kits-available" />
      <ScanPanel title="Kits selecionados: " kits={selected} pending={pending} testId="kits-selected" />
    </div>
  );
}

function ScanPanel({ title, kits, pending, testId }: { title: string; kits: ScanKit[]; pending: Set<string>; testId: string }) {
  return (
    <section className="flex flex-col rounded-md border border-slate-300" data-testid={testId}>
      <h3 className="border-b border-slate-300 p-3 font-semibold">
        {title}
        {kits.length}
      </h3>
      <ul className="h-[60rem] overflow-y-auto">
        {kits.map((kit) => (
          <li key={String(kit.id)} className="flex items-center gap-4 border-b border-slate-100 p-2">
            <ZoomableImage src={mediaUrl(kit.photo)?.url} alt={kit.name ?? ''} className="aspect-[1.25] h-24 rounded-md" />
            <span className="flex-1 font-medium uppercase">{kit.name}</span>
            {pending.has(String(kit.id)) ? <LoaderCircle aria-label="Carregando" className="h-5 w-5 animate-spin text-slate-500" /> : null}
          </li>
        ))}
      </ul>
    </section>
  );
}
