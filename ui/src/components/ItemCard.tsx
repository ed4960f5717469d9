import { QrCode } from 'lucide-react';
import { cn } from '@/lib/cn';
import { mediaUrl } from '@/lib/mediaUrl';
import type { Media } from '@/lib/records';
import { ZoomableImage } from './ZoomableImage';

export type CardItem = { name?: string; barcode?: string | null; photo?: Media | null; [key: string]: unknown };

export function ItemCard({ item, highlight = false, className }: { item: CardItem; highlight?: boolean; className?: string }) {
  const photo = mediaUrl(item.photo)?.url;
  return (
    <div
      className={cn(
        'm-2 mx-auto flex h-[calc(100%-10px)] max-w-md flex-col items-center gap-2 rounded-md border p-3 text-center',
        highlight && 'border-green-500 bg-green-50',
        className,
      )}
    >
      <ZoomableImage src={photo} alt={item.name ?? ''} className="aspect-[1.25] w-full rounded-md short:max-h-40" />
      <p className="font-semibold uppercase">{item.name}</p>
      {item.barcode ? (
        <p className="flex items-center gap-1 text-sm text-slate-500">
          <QrCode size={15} />
          {item.barcode}
        </p>
      ) : null}
    </div>
  );
}
