import { useState, type ReactNode } from 'react';
import { cn } from '@/lib/cn';

export type CollapsiblePanel = {
  key: string | number;
  header: ReactNode;
  content: () => ReactNode;
};

// A stack of panels that open and close from their headers. Content is drawn only while open,
// so a long history does not build every entry up front.
export function CollapsibleStack({
  panels,
  multiple = false,
  initiallyOpen = [],
  icon,
  plain = false,
}: {
  panels: CollapsiblePanel[];
  multiple?: boolean;
  initiallyOpen?: number[];
  icon?: (open: boolean) => ReactNode;
  plain?: boolean;
}) {
  const [open, setOpen] = useState<Set<number>>(() => new Set(initiallyOpen));
  const toggle = (index: number) =>
    setOpen((current) => {
      const next = new Set(multiple ? current : []);
      if (current.has(index)) next.delete(index);
      else next.add(index);
      return next;
    });

  return (
    <div className="flex flex-col">
      {panels.map((panel, index) => {
        const isOpen = open.has(index);
        return (
          <section key={panel.key} className={cn('my-1 rounded-md', plain ? 'bg-transparent' : 'bg-[#f1f5f9]')}>
            <button
              type="button"
              aria-expanded={isOpen}
              onClick={() => toggle(index)}
              className="flex w-full items-center gap-3 px-4 py-3 text-left text-lg"
            >
              {icon ? icon(isOpen) : null}
              <span className="flex-1">{panel.header}</span>
            </button>
            {isOpen ? <div className={cn('border-t border-[#cbd5e1] px-4 py-3', plain && 'px-0')}>{panel.content()}</div> : null}
          </section>
        );
      })}
    </div>
  );
}
