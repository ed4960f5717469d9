import { useMatches, useParams } from 'react-router';
import { Separator } from '@/components/Separator';
import type { RouteHandle } from '@/routing/handles';

export const DEFAULT_TITLE = 'Dashboard';
export const DEFAULT_DESCRIPTION = 'Bem vindo ao painel de controle';

export function PageTitle() {
  const matches = useMatches();
  const { id } = useParams();
  const handle = matches.map((match) => match.handle as RouteHandle | undefined).find((h) => h?.title);
  const title = handle?.title ?? DEFAULT_TITLE;
  const description = handle?.description || DEFAULT_DESCRIPTION;
  return (
    <div className="flex flex-col gap-2 short:gap-1">
      <h1 className="text-2xl font-bold short:text-xl">{id ? `${title} #${id}` : title}</h1>
      <p className="text-slate-500">{description}</p>
      <Separator />
    </div>
  );
}
