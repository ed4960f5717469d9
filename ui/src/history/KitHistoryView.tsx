import { useState } from 'react';
import { BarChart3, CalendarDays } from 'lucide-react';
import { Tooltip } from 'primereact/tooltip';
import { Button } from '@/components/Button';
import { HeartbeatLoader } from '@/components/HeartbeatLoader';
import { ListPagination } from '@/lists';
import { useDateRange } from './dateRange';
import { KitHistoryFilters } from './KitHistoryFilters';
import { KitHistoryIndicators } from './KitHistoryIndicators';
import { KitHistoryTimeline } from './KitHistoryTimeline';
import { useKitHistory } from './useKitHistory';

export const HISTORY_READ_FAILED = 'Não foi possível carregar o histórico do kit.';
export const KIT_LOAD_FAILED = 'Não foi possível carregar o kit.';

export function KitHistoryView() {
  const { selectedDateRangeView: range } = useDateRange();
  const { kit, kitFailed, data, dataGroupedByDate, isLoading, failed, pagination, retry } = useKitHistory(range);
  const [showIndicators, setShowIndicators] = useState(false);

  if (kitFailed) return <p className="py-16 text-center text-lg text-red-600">{KIT_LOAD_FAILED}</p>;
  if (!kit) return null;

  const indicatorsButton = (
    <>
      <Tooltip target=".history-indicators" content="Indicadores" position="top" />
      <span className="history-indicators">
        <Button
          size="icon"
          variant={showIndicators ? 'secondary' : undefined}
          className={showIndicators ? undefined : 'bg-sky-500 text-white hover:bg-sky-600'}
          disabled={data.length === 0}
          aria-label="Indicadores"
          aria-pressed={showIndicators}
          onClick={() => setShowIndicators((open) => !open)}
        >
          <BarChart3 className="h-5 w-5" />
        </Button>
      </span>
    </>
  );

  return (
    <div className="flex flex-col gap-4">
      <div className="flex items-center justify-between gap-4">
        <p className="text-lg font-semibold">{typeof kit.name === 'string' ? kit.name : ''}</p>
        <p className="flex items-center gap-2 text-xl font-bold" data-testid="history-range">
          <CalendarDays className="text-blue-600" />
          {range.dateString}
        </p>
        <p data-testid="history-count">Exibindo {data.length} registro(s)</p>
      </div>
      <KitHistoryFilters kitId={kit.id} actions={indicatorsButton} />
      {showIndicators ? <KitHistoryIndicators data={data} /> : null}
      {failed ? (
        <div className="flex flex-col items-center gap-3 py-8 text-center" role="alert">
          <p className="text-lg text-red-600">{HISTORY_READ_FAILED}</p>
          <Button variant="outline" onClick={retry}>
            Tentar novamente
          </Button>
        </div>
      ) : isLoading ? (
        <div className="py-8">
          <HeartbeatLoader />
        </div>
      ) : dataGroupedByDate.length > 0 ? (
        <ListPagination pagination={pagination}>
          <KitHistoryTimeline elements={dataGroupedByDate} range={range} />
        </ListPagination>
      ) : (
        <p className="py-8 text-center">Nenhum histórico encontrado com esses parâmetros</p>
      )}
    </div>
  );
}
