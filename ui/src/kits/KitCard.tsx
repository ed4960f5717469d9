import { cn } from '@/lib/cn';
import { mediaUrl, PLACEHOLDER_IMAGE } from '@/lib/mediaUrl';
import type { Media } from '@/lib/records';

export type KitCardProps = {
  image?: Media | null;
  title?: string | null;
  description?: string | null;
  count?: number | null;
  isSelected?: boolean;
  isChecked?: boolean;
};

export function itemCountText(count: number | null | undefined): string {
  if (!count || count <= 0) return '';
  return `${count}${count === 1 ? ' item' : ' itens'}`;
}

// One kit of a movement screen; "selected" means its work is running, so the card is covered while it lasts.
export function KitCard({ image, title, description, count, isSelected = false, isChecked = false }: KitCardProps) {
  const src = mediaUrl(image, 'thumbnail')?.url ?? PLACEHOLDER_IMAGE;
  const countText = itemCountText(count);
  return (
    <div
      data-testid="kit-card"
      data-checked={isChecked || undefined}
      className={cn(
        'relative flex flex-col overflow-hidden rounded-lg border border-slate-200 bg-white shadow-sm',
        isChecked && 'border-green-300 bg-green-50',
      )}
    >
      <img src={src} alt={title ?? ''} className="aspect-[1.25] w-full object-cover" />
      <div className="flex flex-1 flex-col gap-1 p-3">
        <p className="font-semibold">{title}</p>
        <p className="text-sm text-slate-500">{description}</p>
        {countText ? <p className="mt-auto pt-2 text-sm text-slate-700">{countText}</p> : null}
      </div>
      {isSelected ? (
        <div role="status" aria-busy="true" className="absolute inset-0 flex flex-col items-center justify-center gap-2 bg-slate-500/60">
          <svg className="h-10 w-10 animate-spin text-white" viewBox="0 0 24 24" fill="none" aria-hidden="true">
            <circle className="opacity-25" cx="12" cy="12" r="10" stroke="currentColor" strokeWidth="4" />
            <path className="opacity-75" fill="currentColor" d="M12 2a10 10 0 0 1 10 10h-4a6 6 0 0 0-6-6z" />
          </svg>
          <span className="text-white">Carregando...</span>
        </div>
      ) : null}
    </div>
  );
}
