// What the items page of kit editing keeps in local storage between its two sub-steps.
export const EDIT_DELETED_ITEMS_KEY = 'edit-deleted-items';
export const EDIT_FINAL_WEIGHTING_KEY = 'edit-kit-final-weighting';

export type FinalWeighting = { kitId: number; finalWeight: number; finalWeightMeasures: number[] };

// The removed ids are kept with their kit's id, as the weighing is: a removal pending for one kit
// never applies to another. A bare list, as written before, belongs to no kit.
export function readDeletedItems(kitId: number): number[] {
  try {
    const value = JSON.parse(localStorage.getItem(EDIT_DELETED_ITEMS_KEY) ?? 'null') as { kitId?: unknown; ids?: unknown } | null;
    if (!value || value.kitId !== kitId || !Array.isArray(value.ids)) return [];
    return value.ids.map(Number).filter(Number.isFinite);
  } catch {
    return [];
  }
}

export function storeDeletedItems(kitId: number, ids: number[]): void {
  localStorage.setItem(EDIT_DELETED_ITEMS_KEY, JSON.stringify({ kitId, ids }));
}

// A weighing is kept with its kit's id, so a weighing taken for one kit is never sent for another.
export function readFinalWeighting(kitId: number): FinalWeighting | undefined {
  try {
    const value = JSON.parse(localStorage.getItem(EDIT_FINAL_WEIGHTING_KEY) ?? 'null') as Partial<FinalWeighting> | null;
    if (!value || value.kitId !== kitId || typeof value.finalWeight !== 'number' || !Array.isArray(value.finalWeightMeasures)) {
      return undefined;
    }
    return value as FinalWeighting;
  } catch {
    return undefined;
  }
}

export function storeFinalWeighting(weighting: FinalWeighting): void {
  localStorage.setItem(EDIT_FINAL_WEIGHTING_KEY, JSON.stringify(weighting));
}

export function clearEditStorage(): void {
  localStorage.removeItem(EDIT_DELETED_ITEMS_KEY);
  localStorage.removeItem(EDIT_FINAL_WEIGHTING_KEY);
}
