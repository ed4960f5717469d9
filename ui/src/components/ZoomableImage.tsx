import { Image } from 'primereact/image';
import { cn } from '@/lib/cn';
import { PLACEHOLDER_IMAGE } from '@/lib/mediaUrl';

// Enlarges on tap only when there is a real photo; the placeholder stays a plain picture.
export function ZoomableImage({ src, alt, className }: { src?: string; alt: string; className?: string }) {
  if (!src) return <img src={PLACEHOLDER_IMAGE} alt={alt} className={cn('object-cover', className)} />;
  return <Image src={src} alt={alt} preview imageClassName={cn('object-cover', className)} />;
}
