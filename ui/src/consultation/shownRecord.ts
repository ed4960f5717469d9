import type { FoundRecord } from './lookupByBarcode';

export type ConsultedRecord = Record<string, unknown> & { id?: number };

export type ShownRecord = {
  record: ConsultedRecord;
  kitItems: ConsultedRecord[];
  // An item shows no divergence and no kit items, and names itself "do Item".
  asItem: boolean;
  highlightId?: number;
};

function asRecord(value: unknown): ConsultedRecord | undefined {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as ConsultedRecord) : undefined;
}

function recordList(value: unknown): ConsultedRecord[] {
  return Array.isArray(value) ? value.map(asRecord).filter((item): item is ConsultedRecord => !!item) : [];
}

// What the details show for a found record: a kit item shows its kit with the scanned item first;
// a kit item whose kit is gone shows itself.
export function shownRecord(found: FoundRecord): ShownRecord {
  if (found.entity === 'kits') return { record: found, kitItems: recordList(found.kitItems), asItem: false };
  if (found.entity === 'kit-items') {
    const kit = asRecord(found.kit);
    if (!kit) return { record: found, kitItems: [], asItem: true };
    const items = recordList(kit.kitItems);
    const scanned = items.filter((item) => item.id === found.id);
    const others = items.filter((item) => item.id !== found.id);
    return { record: kit, kitItems: [...scanned, ...others], asItem: false, highlightId: found.id };
  }
  return { record: found, kitItems: [], asItem: true };
}
