import { useState } from 'react';
import { Filter } from 'lucide-react';
import { useSearchParams } from 'react-router';
import { Button } from '@/components/Button';
import { EntityFilter, PageSizeMenu, SearchBox, SortMenu } from '@/lists';

export type ListFilterChoice = { fieldName: string; entity: string; placeholder: string };

// Search, "Filtros", sort and page size; every one of them lives in the address.
export function StockListControls({ searchPlaceholder, filters }: { searchPlaceholder: string; filters: ListFilterChoice[] }) {
  const [open, setOpen] = useState(false);
  const [searchParams, setSearchParams] = useSearchParams();
  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap items-center gap-3">
        <SearchBox placeholder={searchPlaceholder} />
        <Button
          type="button"
          variant={open ? 'dark' : 'soft'}
          className="gap-2"
          aria-expanded={open}
          onClick={() => setOpen((value) => !value)}
        >
          <Filter className="h-4 w-4" />
          Filtros
        </Button>
        <SortMenu />
        <PageSizeMenu />
      </div>
      {open ? (
        <div className="flex flex-wrap items-center gap-3 rounded-lg bg-slate-100 p-3" data-testid="list-filters">
          {filters.map((filter) => (
            <EntityFilter key={filter.fieldName} {...filter} className="w-64 bg-white" />
          ))}
          <Button
            type="button"
            variant="destructive"
            disabled={searchParams.toString() === ''}
            onClick={() => setSearchParams(new URLSearchParams())}
          >
            Limpar Filtros
          </Button>
        </div>
      ) : null}
    </div>
  );
}
