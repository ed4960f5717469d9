import { useEffect, useState, type ReactNode } from 'react';
import { useSearchParams } from 'react-router';
import { Filter } from 'lucide-react';
import { SelectButton } from 'primereact/selectbutton';
import { Button } from '@/components/Button';
import { DateInput } from '@/components/fields';
import { Input } from '@/components/Input';
import { EntityFilter, SortMenu } from '@/lists';
import { DateRangePreset, dateRangePresets, readDayParam, useDateRange } from './dateRange';
import { DEFAULT_HISTORY_SORT, HISTORY_DATE_FIELD, HISTORY_NAME_FIELD, wholeId } from './historyQuery';

const FILTER_PARAMS = ['initDate', 'endDate', 'doctor', 'kitLogType', 'department', 'location'];
const PRESET_OPTIONS = dateRangePresets().map(({ range, label }) => ({ range, label }));

export function KitHistoryFilters({ kitId, actions }: { kitId: number | string; actions?: ReactNode }) {
  const [searchParams, setSearchParams] = useSearchParams();
  const { selectedDateRange, handleDateRangeSelect, handleCustomDateRange } = useDateRange();
  const [open, setOpen] = useState(false);
  const filterKeys = FILTER_PARAMS.filter((name) => searchParams.has(name)).join(',');

  // The panel opens by itself whenever the address holds a filter, and closes when it holds none.
  useEffect(() => {
    setOpen(filterKeys !== '');
  }, [searchParams, filterKeys]);

  const start = readDayParam(searchParams.get('initDate'));
  const end = readDayParam(searchParams.get('endDate'));
  const department = wholeId(searchParams.get('department'));
  const customStart = selectedDateRange === undefined ? start : undefined;

  const [doctor, setDoctor] = useState(() => searchParams.get('doctor') ?? '');
  const doctorParam = searchParams.get('doctor') ?? '';
  // Follows the address too, so "Limpar Filtros" and the browser's back button empty the box.
  useEffect(() => setDoctor(doctorParam), [doctorParam]);
  const typeDoctor = (text: string) => {
    setDoctor(text);
    setSearchParams((current) => {
      const next = new URLSearchParams(current);
      next.set('doctor', text);
      next.set('page', '1');
      return next;
    });
  };

  const clearFilters = () =>
    setSearchParams(new URLSearchParams({ page: '1', kit: String(kitId), dateRange: String(selectedDateRange ?? DateRangePreset.Today) }));

  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <SelectButton
          value={selectedDateRange ?? null}
          options={PRESET_OPTIONS}
          optionLabel="label"
          optionValue="range"
          onChange={(event) => handleDateRangeSelect({ value: event.value as number | null })}
        />
        <div className="flex items-center gap-3">
          {actions}
          <Button variant={open ? 'dark' : 'soft'} className="gap-2" onClick={() => setOpen((value) => !value)} aria-expanded={open}>
            <Filter className="h-4 w-4" />
            Filtros
          </Button>
          <SortMenu fieldDateName={HISTORY_DATE_FIELD} fieldName={HISTORY_NAME_FIELD} defaultSort={DEFAULT_HISTORY_SORT} />
        </div>
      </div>
      {open ? (
        <div className="flex items-start gap-4 rounded-md bg-slate-200 p-4" data-testid="history-filter-panel">
          <div className="grid flex-1 grid-cols-3 gap-3">
            <DateInput
              placeholder="Data de Início"
              value={start ?? null}
              onChange={(event) => handleCustomDateRange(event.value as Date | null, undefined)}
            />
            <DateInput
              placeholder="Data de Fim"
              value={end ?? null}
              minDate={customStart}
              onChange={(event) => handleCustomDateRange(undefined, event.value as Date | null)}
            />
            <Input placeholder="Médico" value={doctor} onChange={(event) => typeDoctor(event.target.value)} />
            <EntityFilter fieldName="kitLogType" entity="kit-log-types" fieldLabel="name" placeholder="Tipo de histórico" />
            <EntityFilter
              fieldName="department"
              entity="departments"
              fieldLabel="name"
              placeholder="Centro Cirúrgico"
              params={{ 'filters[locations][module_role][is_surgery_room][$eq]': 'true' }}
              clears={['location']}
            />
            <EntityFilter
              key={department ?? 'none'}
              fieldName="location"
              entity="locations"
              fieldLabel="name"
              placeholder="Sala Cirúrgica"
              disabled={!department}
              params={{ 'filters[module_role][is_surgery_room][$eq]': 'true', 'filters[department][$eq]': department ?? '' }}
            />
          </div>
          <Button variant="destructive" onClick={clearFilters}>
            Limpar Filtros
          </Button>
        </div>
      ) : null}
    </div>
  );
}
