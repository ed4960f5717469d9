// A fixed illustration of the kit summary: no read feeds it, and the screen says so.
export type KitSummaryRow = { month: string; Sucesso: number; Divergente: number; Extraviado: number };

export const KIT_SUMMARY_EXAMPLE: KitSummaryRow[] = [
  { month: 'jan/2024', Sucesso: 1325, Divergente: 547, Extraviado: 120 },
  { month: 'fev/2024', Sucesso: 1208, Divergente: 432, Extraviado: 80 },
  { month: 'mar/2024', Sucesso: 1009, Divergente: 358, Extraviado: 207 },
  { month: 'abr/2024', Sucesso: 1325, Divergente: 547, Extraviado: 120 },
  { month: 'mai/2024', Sucesso: 1208, Divergente: 432, Extraviado: 80 },
  { month: 'jun/2024', Sucesso: 1009, Divergente: 358, Extraviado: 207 },
];

export const KIT_SUMMARY_SERIES = [
  { key: 'Sucesso', color: '#22c55e' },
  { key: 'Divergente', color: '#eab308' },
  { key: 'Extraviado', color: '#ef4444' },
] as const;

export type KitSummarySeries = (typeof KIT_SUMMARY_SERIES)[number]['key'];

// The legend's figure of a series: its sum over all rows.
export function seriesTotal(rows: KitSummaryRow[], key: KitSummarySeries): number {
  return rows.reduce((sum, row) => sum + row[key], 0);
}
