import type { EntityOption } from '@/lists';

export function ColorSquare({ color, size = 8, className }: { color?: string | null; size?: number; className?: string }) {
  return (
    <span
      aria-hidden="true"
      className={className}
      style={{ display: 'inline-block', width: size, height: size, borderRadius: 2, backgroundColor: color ?? 'transparent' }}
    />
  );
}

export function OptionColor({ option }: { option: EntityOption }) {
  return <ColorSquare color={option.color} />;
}
