export type ListFilters = {
  query?: string;
  sterilizationTypeId?: string;
  medicalSpecialtyId?: string;
  itemTypeId?: string;
  statusId?: string;
};

export type ListQuery = {
  pageSize?: number;
  page?: number;
  sort?: string;
  populate?: string;
  filters?: ListFilters;
};

const FILTER_KEYS: [keyof ListFilters, string][] = [
  ['query', 'filters[name][$containsi]'],
  ['sterilizationTypeId', 'filters[sterilizationType][id][$eq]'],
  ['medicalSpecialtyId', 'filters[medicalSpecialty][id][$eq]'],
  ['itemTypeId', 'filters[itemType][id][$eq]'],
  ['statusId', 'filters[status][id][$eq]'],
];

// Keys keep their raw brackets; every value is encoded, so typed text cannot add or change filters.
export function buildListQuery({ pageSize, page, sort, populate, filters }: ListQuery): string {
  const pairs: [string, string | number][] = [];
  if (pageSize !== undefined) pairs.push(['pagination[pageSize]', pageSize]);
  if (page !== undefined) pairs.push(['pagination[page]', page]);
  if (filters) {
    for (const [field, key] of FILTER_KEYS) {
      const value = filters[field];
      if (value !== undefined && value !== '') pairs.push([key, value]);
    }
  }
  if (sort !== undefined) pairs.push(['sort[0]', sort]);
  if (populate !== undefined) pairs.push(['populate', populate]);
  return pairs.map(([key, value]) => `${key}=${encodeURIComponent(String(value))}`).join('&');
}
