import { List } from 'lucide-react';
import { useSearchParams } from 'react-router';
import { DropdownMenuRadioItem } from '@/components/DropdownMenu';
import { DEFAULT_PAGE_SIZE, withParams } from './listParams';
import { RadioMenu } from './RadioMenu';

const PAGE_SIZES = ['12', '24', '48', '96'];

export function PageSizeMenu() {
  const [searchParams, setSearchParams] = useSearchParams();
  return (
    <RadioMenu
      icon={List}
      label="Itens por página"
      value={searchParams.get('pageSize') ?? String(DEFAULT_PAGE_SIZE)}
      // Back to page 1: the old page number may lie past the end at the new size.
      onChange={(size) => setSearchParams(withParams(searchParams, { pageSize: size, page: 1 }))}
    >
      {PAGE_SIZES.map((size) => (
        <DropdownMenuRadioItem key={size} value={size}>
          {size}
        </DropdownMenuRadioItem>
      ))}
    </RadioMenu>
  );
}
