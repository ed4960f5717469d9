import { useEffect, useRef, useState } from 'react';
import { Search } from 'lucide-react';
import { useSearchParams } from 'react-router';
import { Input } from '@/components/Input';
import { withParams } from './listParams';

// The box shows the address's `query`: what is typed goes to the address at once, and an address
// changed from elsewhere ("Limpar Filtros", the browser's back button) is shown in the box.
export function SearchBox({ placeholder }: { placeholder?: string }) {
  const [searchParams, setSearchParams] = useSearchParams();
  const addressText = searchParams.get('query') ?? '';
  const [text, setText] = useState(addressText);
  // Texts typed here and not yet seen back in the address: a fast typist is ahead of the router.
  const typed = useRef<string[]>([]);

  useEffect(() => {
    const own = typed.current.indexOf(addressText);
    if (own >= 0) {
      typed.current = typed.current.slice(own + 1);
      return;
    }
    typed.current = [];
    setText(addressText);
  }, [addressText]);

  return (
    <div className="relative w-full max-w-[35rem] flex-1">
      <Input
        type="search"
        value={text}
        placeholder={placeholder}
        className="pr-10"
        onChange={(event) => {
          const value = event.target.value;
          setText(value);
          typed.current.push(value);
          setSearchParams((current) => withParams(current, { query: value, page: 1 }));
        }}
      />
      <Search className="pointer-events-none absolute right-3 top-3 h-4 w-4 text-slate-500" />
    </div>
  );
}
