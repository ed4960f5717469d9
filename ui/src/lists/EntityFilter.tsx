import { useSearchParams } from 'react-router';
import { Badge } from '@/components/Badge';
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/components/Select';
import { withParams } from './listParams';
import { useEntityOptions } from './useEntityOptions';

export type EntityFilterProps = {
  fieldName: string;
  entity: string;
  fieldLabel?: string;
  params?: Record<string, string>;
  disabled?: boolean;
  placeholder?: string;
  className?: string;
  // Parameters that a choice here makes stale (a room of another centre), removed with it.
  clears?: string[];
};

export function EntityFilter({
  fieldName,
  entity,
  fieldLabel = 'label',
  params,
  disabled,
  placeholder,
  className,
  clears = [],
}: EntityFilterProps) {
  const [searchParams, setSearchParams] = useSearchParams();
  // Created anew by the caller when its params change, so one read per mount.
  const options = useEntityOptions(entity, fieldLabel, params, []);
  // Always controlled: an empty value shows the placeholder again once the address drops the filter.
  const value = searchParams.get(fieldName) ?? '';
  return (
    <Select
      value={value}
      disabled={disabled}
      onValueChange={(id) => {
        const next = withParams(searchParams, { [fieldName]: id, page: 1 });
        if (id !== searchParams.get(fieldName)) for (const name of clears) next.delete(name);
        setSearchParams(next);
      }}
    >
      <SelectTrigger className={className} aria-label={fieldName}>
        <SelectValue placeholder={placeholder} />
      </SelectTrigger>
      <SelectContent>
        {options.map((option) => {
          // eslint-disable-next-line @typescript-eslint/no-base-to-string -- the field holds text or a number
          const label = String(option[fieldLabel] ?? '');
          return (
            <SelectItem key={option.id} value={String(option.id)}>
              {option.variant ? <Badge variant={option.variant}>{label}</Badge> : label}
            </SelectItem>
          );
        })}
      </SelectContent>
    </Select>
  );
}
