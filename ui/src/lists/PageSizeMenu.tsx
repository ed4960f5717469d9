import { List } from 'lucide-react';
import { useSearchParams } from 'react-router';
import { Button } from '@/kit/Button';
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuLabel,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from '@/kit/DropdownMenu';
import { DEFAULT_PAGE_SIZE, withParams } from './listParams';

const PAGE_SIZES = ['12', '24', '48', '96'];

export function PageSizeMenu() {
  const [searchParams, setSearchParams] = useSearchParams();
  const current = searchParams.get('pageSize') ?? String(DEFAULT_PAGE_SIZE);
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <Button variant="soft" className="gap-2">
          <List className="h-4 w-4" />
          Itens por página
        </Button>
      </DropdownMenuTrigger>
      <DropdownMenuContent side="right" align="start">
        <DropdownMenuLabel>Itens por página</DropdownMenuLabel>
        <DropdownMenuSeparator />
        <DropdownMenuRadioGroup
          value={current}
          // Back to page 1: the old page number may lie past the end at the new size.
          onValueChange={(size) => setSearchParams(withParams(searchParams, { pageSize: size, page: 1 }))}
        >
          {PAGE_SIZES.map((size) => (
            <DropdownMenuRadioItem key={size} value={size}>
              {size}
            </DropdownMenuRadioItem>
          ))}
        </DropdownMenuRadioGroup>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
