import { Carousel } from 'primereact/carousel';
import { ChevronLeft, ChevronRight } from 'lucide-react';
import { ItemCard } from '@/components/ItemCard';
import type { InspectedItem } from './types';

// More cards than fit: a carousel that moves a whole row at a time; otherwise a grid of three.
export function ItemCards({ items, visible }: { items: InspectedItem[]; visible: number }) {
  if (items.length === 0) return null;
  if (items.length > visible) {
    return (
      <div data-testid="item-carousel">
        <Carousel
          value={items}
          numVisible={visible}
          numScroll={visible}
          itemTemplate={(item: InspectedItem) => <ItemCard item={item} />}
          prevIcon={<ChevronLeft aria-hidden />}
          nextIcon={<ChevronRight aria-hidden />}
        />
      </div>
    );
  }
  return (
    <div data-testid="item-grid" className="grid grid-cols-3 gap-4">
      {items.map((item) => (
        <ItemCard key={item.id} item={item} />
      ))}
    </div>
  );
}
