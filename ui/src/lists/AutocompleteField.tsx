/* eslint-disable @typescript-eslint/no-unsafe-assignment -- these wrappers serve every form, whose field values are untyped here */
import { useEffect, useRef, useState, type InputHTMLAttributes } from 'react';
import { FieldFrame, type AnyForm } from '@/components/FieldFrame';
import { toast } from 'sonner';
import debounce from 'lodash-es/debounce';
import { FormControl } from '@/components/Form';
import { Input } from '@/components/Input';
import { getRecords } from '@/lib/backend';

export const SEARCH_FAILED = 'Aconteceu uma falha ao buscar os dados. Tente novamente.';

export async function searchDescriptions(entity: string, text: string): Promise<string[]> {
  const found: string[] = [];
  let page = 1;
  let pageCount: number;
  do {
    const params =
      `pagination[pageSize]=100&pagination[page]=${page}&sort=description:asc` +
      `&filters[description][$contains]=${encodeURIComponent(text)}`;
    const reply = await getRecords<{ description?: string }>({ entity, params });
    for (const record of reply.data ?? []) found.push(record.description ?? '');
    pageCount = reply.meta?.pagination?.pageCount ?? 1;
    page++;
  } while (page <= pageCount);
  return found;
}

export type AutocompleteFieldProps = {
  form: AnyForm;
  fieldName: string;
  fieldLabel?: string;
  entity: string;
  defaultValue?: string;
} & Omit<InputHTMLAttributes<HTMLInputElement>, 'form' | 'defaultValue'>;

export function AutocompleteField({ form, fieldName, fieldLabel, entity, defaultValue, ...rest }: AutocompleteFieldProps) {
  const [suggestions, setSuggestions] = useState<string[]>([]);
  const [open, setOpen] = useState(false);
  const [loading, setLoading] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  const latest = useRef(0);

  const search = useRef(
    debounce(async (text: string) => {
      const ticket = ++latest.current;
      setLoading(true);
      try {
        const found = await searchDescriptions(entity, text);
        if (ticket !== latest.current) return;
        setSuggestions(found);
        setOpen(true);
      } catch {
        toast.error(SEARCH_FAILED);
      } finally {
        if (ticket === latest.current) setLoading(false);
      }
    }, 300),
  ).current;

  useEffect(() => () => search.cancel(), [search]);

  useEffect(() => {
    const close = (event: PointerEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener('pointerdown', close);
    return () => document.removeEventListener('pointerdown', close);
  }, []);

  return (
    <FieldFrame {...{ form, fieldName, fieldLabel }} initial={defaultValue ?? ''}>
      {(field) => (
        <div ref={box} className="relative">
          <FormControl>
            <Input
              {...rest}
              {...field}
              value={field.value ?? ''}
              autoComplete="off"
              onChange={(event) => {
                const text = event.target.value;
                field.onChange(text);
                if (text.trim() === '') {
                  search.cancel();
                  latest.current++;
                  setLoading(false);
                  setSuggestions([]);
                  setOpen(false);
                } else {
                  void search(text);
                }
              }}
            />
          </FormControl>
          {open ? (
            <div role="listbox" className="absolute z-50 mt-1 max-h-60 w-full overflow-y-auto rounded-md border bg-white shadow-md">
              {loading ? (
                <p className="p-2 text-sm italic text-gray-500">Carregando...</p>
              ) : (
                suggestions.map((suggestion, index) => (
                  <button
                    key={`${index}-${suggestion}`}
                    type="button"
                    role="option"
                    aria-selected={false}
                    className="block w-full px-3 py-2 text-left text-sm hover:bg-slate-100"
                    onClick={() => {
                      field.onChange(suggestion);
                      setOpen(false);
                    }}
                  >
                    {suggestion}
                  </button>
                ))
              )}
            </div>
          ) : null}
        </div>
      )}
    </FieldFrame>
  );
}
