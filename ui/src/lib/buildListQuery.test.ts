import { describe, expect, it } from 'vitest';
import { buildListQuery } from './buildListQuery';

describe('buildListQuery', () => {
  it.each([
    [
      'page, sort and populate',
      { pageSize: 12, page: 2, sort: 'updatedAt:desc', populate: 'photo,status' },
      'pagination[pageSize]=12&pagination[page]=2&sort[0]=updatedAt%3Adesc&populate=photo%2Cstatus',
    ],
    [
      'all filters in their fixed order, empty ones left out',
      {
        pageSize: 24,
        page: 1,
        sort: 'name:asc',
        filters: { statusId: '4', query: 'caixa', itemTypeId: '', medicalSpecialtyId: '2', sterilizationTypeId: '1' },
      },
      'pagination[pageSize]=24&pagination[page]=1&filters[name][$containsi]=caixa&filters[sterilizationType][id][$eq]=1' +
        '&filters[medicalSpecialty][id][$eq]=2&filters[status][id][$eq]=4&sort[0]=name%3Aasc',
    ],
    [
      'typed text cannot add a filter',
      { filters: { query: 'a&filters[x]=1 #+' } },
      'filters[name][$containsi]=a%26filters%5Bx%5D%3D1%20%23%2B',
    ],
    ['nothing given', {}, ''],
    ['page size 0 for a count', { pageSize: 0 }, 'pagination[pageSize]=0'],
  ])('%s', (_name, input, expected) => {
    expect(buildListQuery(input)).toBe(expected);
  });
});
