import { useRef, type ComponentProps, type ReactNode } from 'react';
import type { UseFormReturn } from 'react-hook-form';
import { SelectButton } from 'primereact/selectbutton';
import { InputTextarea } from 'primereact/inputtextarea';
import { Chips } from 'primereact/chips';
import { Calendar as DatePicker } from 'primereact/calendar';
import { cn } from '@/lib/cn';
import { FormControl, FormField, FormItem, FormLabel, FormMessage, useFormField } from './Form';
import { Input } from './Input';
import { Switch } from './Switch';
import { Button } from './Button';

// Loose on purpose: every screen's form schema is different and the wrappers only pass the name on.
type FieldBase = {
  // eslint-disable-next-line @typescript-eslint/no-explicit-any
  form: UseFormReturn<any, any, any>;
  fieldName: string;
  fieldLabel?: ReactNode;
  defaultValue?: unknown;
  className?: string;
};

type Rest<P> = Omit<P, keyof FieldBase | 'value' | 'onChange' | 'form'>;

export function TextField({
  form,
  fieldName,
  fieldLabel,
  defaultValue,
  className,
  ...rest
}: FieldBase & Rest<ComponentProps<typeof Input>>) {
  return (
    <FormField
      control={form.control}
      name={fieldName}
      defaultValue={(defaultValue ?? '') as never}
      render={({ field }) => (
        <FormItem className={className}>
          {fieldLabel ? <FormLabel>{fieldLabel}</FormLabel> : null}
          <FormControl>
            <Input {...rest} {...field} value={field.value ?? ''} />
          </FormControl>
          <FormMessage />
        </FormItem>
      )}
    />
  );
}

export function OptionButtonsField({
  form,
  fieldName,
  fieldLabel,
  defaultValue,
  className,
  ...rest
}: FieldBase & Rest<ComponentProps<typeof SelectButton>>) {
  return (
    <FormField
      control={form.control}
      name={fieldName}
      render={({ field, fieldState }) => (
        <FormItem className={cn('flex flex-col items-center', className)}>
          {fieldLabel ? <FormLabel>{fieldLabel}</FormLabel> : null}
          <FormControl>
            <SelectButton
              {...rest}
              value={field.value ?? defaultValue}
              onChange={(event) => field.onChange(event.value)}
              invalid={fieldState.invalid}
              pt={{ button: ({ context }: { context: { selected: boolean } }) => ({
                className: context.selected ? '!bg-blue-500 !text-white !shadow-none' : undefined,
              }) } as never}
            />
          </FormControl>
          <FormMessage />
        </FormItem>
      )}
    />
  );
}

export function TextAreaField({
  form,
  fieldName,
  fieldLabel,
  defaultValue,
  className,
  ...rest
}: FieldBase & Rest<ComponentProps<typeof InputTextarea>>) {
  return (
    <FormField
      control={form.control}
      name={fieldName}
      defaultValue={(defaultValue ?? '') as never}
      render={({ field }) => (
        <FormItem className={cn('mt-2 flex flex-col gap-3 space-y-0', className)}>
          {fieldLabel ? <FormLabel>{fieldLabel}</FormLabel> : null}
          <FormControl>
            <InputTextarea
              {...rest}
              {...field}
              value={field.value ?? ''}
              className="w-full rounded-md border border-slate-200 text-sm focus-visible:ring-2 focus-visible:ring-slate-400"
            />
          </FormControl>
          <FormMessage />
        </FormItem>
      )}
    />
  );
}

export function SwitchField({ form, fieldName, fieldLabel, className }: FieldBase) {
  return (
    <FormField
      control={form.control}
      name={fieldName}
      render={({ field }) => (
        <FormItem className={cn('flex flex-row items-center justify-between space-y-0 rounded-lg border px-4 py-2', className)}>
          {fieldLabel ? <FormLabel>{fieldLabel}</FormLabel> : null}
          <FormControl>
            <Switch id={fieldName} checked={!!field.value} onCheckedChange={field.onChange} />
          </FormControl>
          <FormMessage />
        </FormItem>
      )}
    />
  );
}

// The chips widget puts the id on its frame; the label and messages belong on its text box.
function ChipsControl(props: ComponentProps<typeof Chips>) {
  const { formItemId, formDescriptionId, formMessageId, error } = useFormField();
  return (
    <Chips
      {...props}
      inputId={formItemId}
      aria-describedby={error ? `${formDescriptionId} ${formMessageId}` : formDescriptionId}
      invalid={!!error}
    />
  );
}

export function ChipsField({
  form,
  fieldName,
  fieldLabel,
  defaultValue,
  className,
  ...rest
}: FieldBase & Rest<ComponentProps<typeof Chips>>) {
  return (
    <FormField
      control={form.control}
      name={fieldName}
      defaultValue={(defaultValue ?? []) as never}
      render={({ field }) => (
        <FormItem className={className}>
          {fieldLabel ? <FormLabel>{fieldLabel}</FormLabel> : null}
          <ChipsControl
            {...rest}
            name={field.name}
            value={field.value ?? []}
            onChange={(event) => field.onChange(event.value ?? [])}
            allowDuplicate={false}
            className="w-full"
          />
          <FormMessage />
        </FormItem>
      )}
    />
  );
}

type PickerProps = ComponentProps<typeof DatePicker>;

export function DateTimeField({
  form,
  fieldName,
  fieldLabel,
  defaultValue,
  className,
  stepMinute = 5,
  ...rest
}: FieldBase & Rest<PickerProps>) {
  const picker = useRef<DatePicker>(null);
  return (
    <FormField
      control={form.control}
      name={fieldName}
      defaultValue={(defaultValue ?? '') as never}
      render={({ field }) => (
        <FormItem className={className}>
          {fieldLabel ? <FormLabel>{fieldLabel}</FormLabel> : null}
          <FormControl>
            <div
              onClick={(event) => {
                if ((event.target as HTMLElement).getAttribute('name') === fieldName) picker.current?.show();
              }}
            >
              <DatePicker
                ref={picker}
                {...(rest as PickerProps)}
                name={fieldName}
                value={field.value || null}
                onChange={(event) => field.onChange(event.value)}
                dateFormat="D, dd 'de' MM 'de' yy às"
                stepMinute={stepMinute}
                readOnlyInput
                showButtonBar
                touchUI
                showOnFocus={false}
                className="w-full"
                headerTemplate={() => <p className="w-full text-center text-lg font-semibold">{fieldLabel}</p>}
                footerTemplate={() => (
                  <div className="flex justify-end p-2">
                    <Button type="button" onClick={() => picker.current?.hide()}>
                      Confirmar
                    </Button>
                  </div>
                )}
              />
            </div>
          </FormControl>
          <FormMessage />
        </FormItem>
      )}
    />
  );
}

export function DateInput({ className, ...props }: PickerProps) {
  return (
    <DatePicker
      dateFormat="D, dd 'de' MM 'de' yy"
      selectOtherMonths
      className={cn('bg-transparent', className)}
      inputClassName="h-10 border-0 bg-white"
      {...(props as PickerProps)}
    />
  );
}
