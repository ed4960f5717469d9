import type { ReactNode } from 'react';
import { useSearchParams } from 'react-router';
import { ChevronLeft, ChevronRight, MoreHorizontal } from 'lucide-react';
import { buttonStyles } from '@/components/Button';
import { cn } from '@/lib/cn';
import type { Pagination } from '@/lib/backend';
import { withParams } from './listParams';

const WINDOW = 5;

// Five page numbers around the current one, clamped to the first and last pages.
export function pageWindow(page: number, pageCount: number): number[] {
  let first: number;
  if (page <= 3) first = 1;
  else if (pageCount > WINDOW && page + 2 > pageCount) first = pageCount - WINDOW + 1;
  else first = page - 2;
  const last = Math.min(first + WINDOW - 1, pageCount);
  const pages: number[] = [];
  for (let n = Math.max(first, 1); n <= last; n++) pages.push(n);
  return pages;
}

export function shownRange({ page, pageSize, total }: Pick<Pagination, 'page' | 'pageSize' | 'total'>) {
  return { first: (page - 1) * pageSize + 1, last: Math.min(page * pageSize, total) };
}

function Ellipsis() {
  return (
    <span className="flex h-9 w-9 items-center justify-center">
      <MoreHorizontal aria-hidden className="h-4 w-4" />
      <span className="sr-only">Mais páginas</span>
    </span>
  );
}

export function ListPagination({ pagination, children }: { pagination?: Pagination; children?: ReactNode }) {
  const [searchParams] = useSearchParams();
  if (!pagination || !pagination.total) return <>{children}</>;
  const { page, pageCount, total } = pagination;
  const { first, last } = shownRange(pagination);
  const href = (target: number) => `?${withParams(searchParams, { page: target }).toString()}`;

  return (
    <>
      {children}
      <div className="flex items-center justify-between gap-4 text-sm">
        <p>
          Mostrando {first}-{last} de {total} resultados
        </p>
        <nav role="navigation" aria-label="pagination">
          <ul className="flex flex-row items-center gap-1">
            {page > 1 ? (
              <li>
                <a
                  aria-label="Go to previous page"
                  href={href(page - 1)}
                  className={cn(buttonStyles({ variant: 'ghost' }), 'gap-1 pl-2.5')}
                >
                  <ChevronLeft className="h-4 w-4" />
                  <span>Anterior</span>
                </a>
              </li>
            ) : null}
            {page > 3 && pageCount > WINDOW ? (
              <li>
                <Ellipsis />
              </li>
            ) : null}
            {pageWindow(page, pageCount).map((n) => (
              <li key={n}>
                <a
                  href={href(n)}
                  aria-current={n === page ? 'page' : undefined}
                  className={buttonStyles({ variant: n === page ? 'outline' : 'ghost', size: 'icon' })}
                >
                  {n}
                </a>
              </li>
            ))}
            {page < pageCount ? (
              <>
                {page < pageCount - 2 ? (
                  <li>
                    <Ellipsis />
                  </li>
                ) : null}
                <li>
                  <a aria-label="Go to next page" href={href(page + 1)} className={cn(buttonStyles({ variant: 'ghost' }), 'gap-1 pr-2.5')}>
                    <span>Próximo</span>
                    <ChevronRight className="h-4 w-4" />
                  </a>
                </li>
              </>
            ) : null}
          </ul>
        </nav>
      </div>
    </>
  );
}
