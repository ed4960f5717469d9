import { useState } from 'react';
import { Search } from 'lucide-react';
import { useSearchParams } from 'react-router';
import { Input } from '@/components/Input';
import { withParams } from './listParams';

export function SearchBox({ placeholder }: { placeholder?: string }) {
  const [searchParams, setSearchParams] = useSearchParams();
  const [text, setText] = useState(() => searchParams.get('query') ?? '');
  return (
    <div className="relative w-full max-w-[35rem] flex-1">
      <Input
        type="search"
        value={text}
        placeholder={placeholder}
        className="pr-10"
        onChange={(event) => {
          setText(event.target.value);
          setSearchParams((current) => withParams(current, { query: event.target.value, page: 1 }));
        }}
      />
      <Search className="pointer-events-none absolute right-3 top-3 h-4 w-4 text-slate-500" />
    </div>
  );
}
