/* eslint-disable @typescript-eslint/no-unsafe-assignment -- these wrappers serve every form, whose field values are untyped here */
import { useRef, type ComponentProps } from 'react';
import { SelectButton } from 'primereact/selectbutton';
import { InputTextarea } from 'primereact/inputtextarea';
import { Chips } from 'primereact/chips';
import { Calendar as DatePicker } from 'primereact/calendar';
import { cn } from '@/lib/cn';
import { FormControl, useFormField } from './Form';
import { FieldFrame, type FieldBase } from './FieldFrame';
import { Input } from './Input';
import { Switch } from './Switch';
import { Button } from './Button';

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
    <FieldFrame {...{ form, fieldName, fieldLabel, className }} initial={defaultValue ?? ''}>
      {(field) => (
        <FormControl>
          <Input {...rest} {...field} value={field.value ?? ''} />
        </FormControl>
      )}
    </FieldFrame>
  );
}

// A record's code, read-only: the form keeps the whole code, the field shows its short form (kits and items shorten differently).
export function ShownCodeField({
  form,
  fieldName,
  fieldLabel,
  className,
  placeholder,
  shown,
}: FieldBase & { placeholder?: string; shown: (code: string) => string }) {
  return (
    <FieldFrame {...{ form, fieldName, fieldLabel, className }}>
      {(field) => (
        <FormControl>
          <Input
            readOnly
            tabIndex={-1}
            name={field.name}
            placeholder={placeholder}
            value={field.value ? shown(String(field.value)) : ''}
            className="pointer-events-none bg-slate-100"
          />
        </FormControl>
      )}
    </FieldFrame>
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
    <FieldFrame {...{ form, fieldName, fieldLabel, className }} itemClassName="flex flex-col items-center">
      {(field, state) => (
        <FormControl>
          <SelectButton
            {...rest}
            value={field.value ?? defaultValue}
            onChange={(event) => field.onChange(event.value)}
            invalid={state.invalid}
            pt={{
              button: ({ context }: { context: { selected: boolean } }) => ({
                className: context.selected ? '!bg-blue-500 !text-white !shadow-none' : undefined,
              }),
            }}
          />
        </FormControl>
      )}
    </FieldFrame>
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
    <FieldFrame
      {...{ form, fieldName, fieldLabel, className }}
      initial={defaultValue ?? ''}
      itemClassName="mt-2 flex flex-col gap-3 space-y-0"
    >
      {(field) => (
        <FormControl>
          <InputTextarea
            {...rest}
            {...field}
            value={field.value ?? ''}
            className="w-full rounded-md border border-slate-200 text-sm focus-visible:ring-2 focus-visible:ring-slate-400"
          />
        </FormControl>
      )}
    </FieldFrame>
  );
}

export function SwitchField({ form, fieldName, fieldLabel, className }: FieldBase) {
  return (
    <FieldFrame
      {...{ form, fieldName, fieldLabel, className }}
      itemClassName="flex flex-row items-center justify-between space-y-0 rounded-lg border px-4 py-2"
    >
      {(field) => (
        <FormControl>
          <Switch id={fieldName} checked={!!field.value} onCheckedChange={field.onChange} />
        </FormControl>
      )}
    </FieldFrame>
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
    <FieldFrame {...{ form, fieldName, fieldLabel, className }} initial={defaultValue ?? []}>
      {(field) => (
        <ChipsControl
          {...rest}
          name={field.name}
          value={field.value ?? []}
          onChange={(event) => field.onChange(event.value ?? [])}
          allowDuplicate={false}
          className="w-full"
        />
      )}
    </FieldFrame>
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
    <FieldFrame {...{ form, fieldName, fieldLabel, className }} initial={defaultValue ?? ''}>
      {(field) => (
        <FormControl>
          {/* Opens on a tap on its own text box only, never on focus. */}
          <div
            onClick={(event) => {
              if ((event.target as HTMLElement).getAttribute('name') === fieldName) picker.current?.show();
            }}
          >
            <DatePicker
              ref={picker}
              {...rest}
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
      )}
    </FieldFrame>
  );
}

export function DateInput({ className, ...props }: PickerProps) {
  return (
    <DatePicker
      dateFormat="D, dd 'de' MM 'de' yy"
      selectOtherMonths
      className={cn('bg-transparent', className)}
      inputClassName="h-10 border-0 bg-white"
      {...props}
    />
  );
}
