import { ArrowUpDown } from 'lucide-react';
import { useSearchParams } from 'react-router';
import { DropdownMenuRadioItem, DropdownMenuSeparator } from '@/components/DropdownMenu';
import { withParams } from './listParams';
import { RadioMenu } from './RadioMenu';

// `defaultSort` is the order the list reads without a `sort` parameter, so the mark tells the truth.
export function SortMenu({
  fieldDateName = 'updatedAt',
  fieldName = 'name',
  defaultSort,
}: {
  fieldDateName?: string;
  fieldName?: string;
  defaultSort?: string;
}) {
  const [searchParams, setSearchParams] = useSearchParams();
  return (
    <RadioMenu
      icon={ArrowUpDown}
      label="Ordenar por"
      value={searchParams.get('sort') || defaultSort || `${fieldDateName}:desc`}
      onChange={(sort) => setSearchParams(withParams(searchParams, { sort, page: 1 }))}
    >
      <DropdownMenuRadioItem value={`${fieldDateName}:desc`}>Mais recentes</DropdownMenuRadioItem>
      <DropdownMenuRadioItem value={`${fieldDateName}:asc`}>Mais antigos</DropdownMenuRadioItem>
      <DropdownMenuSeparator />
      <DropdownMenuRadioItem value={`${fieldName}:asc`}>A a Z</DropdownMenuRadioItem>
      <DropdownMenuRadioItem value={`${fieldName}:desc`}>Z a A</DropdownMenuRadioItem>
    </RadioMenu>
  );
}
