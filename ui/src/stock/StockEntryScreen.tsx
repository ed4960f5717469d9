import { useEffect, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { toast } from 'sonner';
import { Button } from '@/components/Button';
import { getRecords } from '@/lib/backend';
import { applyKitTransition, kitName, kitNames, KitLogCode, KitTransitions, logKitEvent } from '@/kits';
import { KitCard } from '@/kits/KitCard';
import { NoticeBox } from '@/kits/NoticeBox';
import { useQrReader } from '@/wizard/QrReader';
import type { MovementKit } from '@/movement/types';
import { checkStockEntry, stockEntryQuery } from './stockEntryCheck';

type Row = { kit: MovementKit; moving: boolean };

// Each scanned kit is moved at once; it is listed as entered only when both of its saves went through.
export function StockEntryScreen() {
  const navigate = useNavigate();
  const qrCode = useQrReader();
  const [rows, setRows] = useState<Row[]>([]);
  const rowsRef = useRef(rows);
  rowsRef.current = rows;
  const [confirming, setConfirming] = useState(false);

  const update = (next: (rows: Row[]) => Row[]) => {
    rowsRef.current = next(rowsRef.current);
    setRows(rowsRef.current);
  };

  useEffect(() => {
    if (qrCode) void enter(qrCode);
    // a new code is the only trigger; the rows are read through a ref
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [qrCode]);

  async function enter(code: string) {
    if (rowsRef.current.some((row) => row.kit.barcode === code)) {
      toast.warning('Kit já selecionado');
      return;
    }
    let found: MovementKit[];
    try {
      found = (await getRecords<MovementKit>({ entity: 'kits', params: stockEntryQuery(code) })).data ?? [];
    } catch (error) {
      console.error(error);
      toast.error('Não foi possível ler o kit. Tente novamente.');
      return;
    }
    const check = checkStockEntry(found);
    if ('refusal' in check) {
      toast.error(check.refusal);
      return;
    }
    const kit = check.kit;
    if (rowsRef.current.some((row) => row.kit.id === kit.id)) {
      toast.warning('Kit já selecionado');
      return;
    }
    update((list) => [...list, { kit, moving: true }]);
    let moved = false;
    try {
      const transition = await KitTransitions.StockEntry();
      // Both fields are always written here, so every place hears of the kit's arrival.
      moved = await applyKitTransition({ id: kit.id, name: kit.name }, transition);
    } catch (error) {
      console.error(error);
      toast.error(`Não foi possível dar entrada no kit ${kitName(kit)}. Tente novamente.`);
    }
    update((list) =>
      moved ? list.map((row) => (row.kit.id === kit.id ? { ...row, moving: false } : row)) : list.filter((row) => row.kit.id !== kit.id),
    );
  }

  const busy = rows.some((row) => row.moving);

  // Each listed kit gets its entry; a kit whose entry failed stays listed, so that "Confirmar
  // Entrada" records it, and only it, on the next press.
  async function confirm() {
    setConfirming(true);
    const kits = rowsRef.current.map((row) => row.kit);
    const recorded = await Promise.all(kits.map((kit) => logKitEvent(kit, KitLogCode.StockEntry)));
    const failed = kits.filter((_, index) => !recorded[index]);
    if (failed.length === 0) {
      toast.success('Kits adicionados ao estoque');
      navigate('/stock/kits');
      return;
    }
    const done = new Set(kits.filter((_, index) => recorded[index]).map((kit) => kit.id));
    update((list) => list.filter((row) => !done.has(row.kit.id)));
    toast.error(`A entrada no estoque não foi registrada para: ${kitNames(failed)}. Tente novamente.`);
    setConfirming(false);
  }

  return (
    <div className="flex flex-col gap-6">
      <NoticeBox>
        <p>Leia o QR Code de cada kit individualmente para dar entrada no estoque.</p>
        <p>Assim o kit ficará disponível para reservar uma cirurgia.</p>
      </NoticeBox>
      <div className="grid grid-cols-4 gap-4">
        {rows.map(({ kit, moving }) => (
          <KitCard
            key={kit.id}
            image={kit.photo}
            title={kit.name}
            description={kit.description || kit.supplierDescription}
            count={kit.kitItems?.length ?? 0}
            isSelected={moving}
          />
        ))}
      </div>
      {rows.length > 0 ? (
        <div className="screen-actions flex justify-end">
          <Button variant="success" size="lg" disabled={busy || confirming} onClick={() => void confirm()}>
            Confirmar Entrada
          </Button>
        </div>
      ) : null}
    </div>
  );
}
