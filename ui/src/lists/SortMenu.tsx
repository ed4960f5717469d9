import { ArrowUpDown } from 'lucide-react';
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
import { withParams } from './listParams';

export function SortMenu({ fieldDateName = 'updatedAt', fieldName = 'name' }: { fieldDateName?: string; fieldName?: string }) {
  const [searchParams, setSearchParams] = useSearchParams();
  const current = searchParams.get('sort') || `${fieldDateName}:desc`;
  const choose = (sort: string) => setSearchParams(withParams(searchParams, { sort, page: 1 }));
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <Button variant="soft" className="gap-2">
          <ArrowUpDown className="h-4 w-4" /> Ordenar por
        </Button>
      </DropdownMenuTrigger>
      <DropdownMenuContent side="right" align="start">
        <DropdownMenuLabel>Ordenar por</DropdownMenuLabel>
        <DropdownMenuSeparator />
        <DropdownMenuRadioGroup value={current} onValueChange={choose}>
          <DropdownMenuRadioItem value={`${fieldDateName}:desc`}>Mais recentes</DropdownMenuRadioItem>
          <DropdownMenuRadioItem value={`${fieldDateName}:asc`}>Mais antigos</DropdownMenuRadioItem>
          <DropdownMenuSeparator />
          <DropdownMenuRadioItem value={`${fieldName}:asc`}>A a Z</DropdownMenuRadioItem>
          <DropdownMenuRadioItem value={`${fieldName}:desc`}>Z a A</DropdownMenuRadioItem>
        </DropdownMenuRadioGroup>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
