export const DEFAULT_PAGE_SIZE = 12;
export const DEFAULT_SORT = 'updatedAt:desc';

function positiveInt(text: string | null, fallback: number): number {
  const value = Number(text);
  return Number.isInteger(value) && value > 0 ? value : fallback;
}

// The list state that lives in the address bar, with its defaults.
export function readListParams(params: URLSearchParams) {
  return {
    page: positiveInt(params.get('page'), 1),
    pageSize: positiveInt(params.get('pageSize'), DEFAULT_PAGE_SIZE),
    query: params.get('query') ?? '',
    sort: params.get('sort') || DEFAULT_SORT,
    sterilizationTypeId: params.get('sterilizationType') ?? '',
    medicalSpecialtyId: params.get('medicalSpecialty') ?? '',
    itemTypeId: params.get('itemType') ?? '',
    statusId: params.get('status') ?? '',
  };
}

export function withParams(params: URLSearchParams, changes: Record<string, string | number>): URLSearchParams {
  const next = new URLSearchParams(params);
  for (const [key, value] of Object.entries(changes)) next.set(key, String(value));
  return next;
}
