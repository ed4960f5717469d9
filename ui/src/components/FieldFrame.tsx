/* eslint-disable @typescript-eslint/no-unsafe-assignment -- these wrappers serve every form, whose field values are untyped here */
import type { ReactNode } from 'react';
import type { ControllerFieldState, ControllerRenderProps, UseFormReturn } from 'react-hook-form';
import { cn } from '@/lib/cn';
import { FormField, FormItem, FormLabel, FormMessage } from './Form';

// Loose on purpose: every screen's form schema is different and the wrappers only pass the name on;
// only the form's control is used.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type AnyForm = Pick<UseFormReturn<any, any, any>, 'control'> | { control: any };

export type FieldBase = {
  form: AnyForm;
  fieldName: string;
  fieldLabel?: ReactNode;
  defaultValue?: unknown;
  className?: string;
};

export type FieldFrameProps = FieldBase & {
  // The form's own default for the field; undefined leaves the form's defaults alone.
  initial?: unknown;
  itemClassName?: string;
  children: (field: ControllerRenderProps, state: ControllerFieldState) => ReactNode;
};

// One labelled form field: the label, the control the wrapper draws, and the validation message.
export function FieldFrame({ form, fieldName, fieldLabel, initial, className, itemClassName, children }: FieldFrameProps) {
  return (
    <FormField
      control={form.control}
      name={fieldName}
      defaultValue={initial}
      render={({ field, fieldState }) => (
        <FormItem className={cn(itemClassName, className)}>
          {fieldLabel ? <FormLabel>{fieldLabel}</FormLabel> : null}
          {children(field, fieldState)}
          <FormMessage />
        </FormItem>
      )}
    />
  );
}
