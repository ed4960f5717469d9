import { useEffect, useState, type ReactElement } from 'react';
import { Link } from 'react-router';
import { DropdownMenu, DropdownMenuContent, DropdownMenuGroup, DropdownMenuItem, DropdownMenuTrigger } from '@/components/DropdownMenu';
import { invoke } from '@/lib/invoke';

export type CardType = 'kit' | 'item';

const RECORD_READS: Record<CardType, { entity: string; params: string }> = {
  item: { entity: 'items', params: 'populate=photo,itemType,sterilizationType' },
  kit: {
    entity: 'kits',
    params: 'populate=photo,sterilizationType,medicalSpecialty,kitItems,kitItems.packageType,kitItems.photo',
  },
};

export function editMenuEntries(type: CardType, id: string): { label: string; to: string }[] {
  const base = `/stock/edit/${type}/${id}`;
  const entries = [
    { label: 'Informações do Cadastro', to: `${base}/step-1` },
    { label: 'Fotografia', to: `${base}/step-2` },
  ];
  if (type === 'kit') entries.push({ label: 'Informações dos Itens', to: `${base}/step-3` });
  return entries;
}

export type CardEditMenuProps = {
  id: string;
  type?: CardType;
  // The button that opens the menu; it opens nothing until the record has been read.
  children: ReactElement;
};

export function CardEditMenu({ id, type = 'item', children }: CardEditMenuProps) {
  const [ready, setReady] = useState(false);

  useEffect(() => {
    let live = true;
    setReady(false);
    invoke('get', { input: { id, ...RECORD_READS[type] } }).then(
      () => live && setReady(true),
      (error) => console.error('Failed to fetch data:', error),
    );
    return () => {
      live = false;
    };
  }, [id, type]);

  if (!ready) return children;
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>{children}</DropdownMenuTrigger>
      <DropdownMenuContent align="end" className="w-max">
        <DropdownMenuGroup>
          {editMenuEntries(type, id).map((entry) => (
            <DropdownMenuItem key={entry.to} asChild>
              <Link to={entry.to}>{entry.label}</Link>
            </DropdownMenuItem>
          ))}
        </DropdownMenuGroup>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
