import type { ComponentType } from 'react';
import { FieldFrame, type AnyForm } from '@/components/FieldFrame';
import { FormControl } from '@/components/Form';
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from '@/components/Select';
import { useEntityOptions, type EntityOption } from './useEntityOptions';

export type EntitySelectProps = {
  form: AnyForm;
  fieldName: string;
  fieldLabel?: string;
  entity: string;
  entityField?: string;
  params?: Record<string, string>;
  prefix?: ComponentType<{ option: EntityOption }>;
  defaultValue?: string;
  disabled?: boolean;
  keepStorage?: boolean;
  className?: string;
  // After the form took a choice of the operator.
  onValueChange?: (value: string) => void;
  // Each time the options have been read.
  onOptions?: (options: EntityOption[]) => void;
};

export function EntitySelect({
  form,
  fieldName,
  fieldLabel,
  entity,
  entityField = 'label',
  params,
  prefix: Prefix,
  defaultValue,
  disabled,
  keepStorage,
  className,
  onValueChange,
  onOptions,
}: EntitySelectProps) {
  const options = useEntityOptions(entity, entityField, params, [fieldName, keepStorage], (records) => {
    // The reservation screens read these copies back to show the chosen names.
    if (keepStorage) sessionStorage.setItem(fieldName, JSON.stringify(records));
    onOptions?.(records);
  });
  return (
    <FieldFrame {...{ form, fieldName, fieldLabel, className }} initial={defaultValue ?? ''}>
      {(field) => (
        <Select
          value={field.value ? String(field.value) : undefined}
          onValueChange={(value) => {
            field.onChange(value);
            onValueChange?.(value);
          }}
          disabled={disabled}
        >
          <FormControl>
            <SelectTrigger>
              <SelectValue placeholder="Selecione uma opção" />
            </SelectTrigger>
          </FormControl>
          <SelectContent>
            {options.map((option) => (
              <SelectItem key={option.id} value={String(option.id)}>
                <span className="flex items-center gap-2">
                  {Prefix ? <Prefix option={option} /> : null}
                  {/* eslint-disable-next-line @typescript-eslint/no-base-to-string -- a label field holds text or a number */}
                  {String(option[entityField] ?? '')}
                </span>
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
      )}
    </FieldFrame>
  );
}
