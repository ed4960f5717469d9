import { ListCard } from '@/kits/ListCard';
import { mediaUrl } from '@/lib/mediaUrl';
import type { SurgeryKit } from './types';

export function ReservedKitsGrid({ kits }: { kits?: SurgeryKit[] | null }) {
  if (!kits?.length) return <div className="p-8" />;
  return (
    <div className="grid grid-cols-3 gap-4 2xl:grid-cols-6">
      {kits.map((kit) => (
        <ListCard
          key={kit.id}
          image={mediaUrl(kit.photo, 'thumbnail')?.url}
          title={kit.name ?? undefined}
          description={kit.description || kit.supplierDescription || undefined}
          count={kit.itemsCount ?? undefined}
          status={kit.status ?? undefined}
          location={kit.location ?? undefined}
          hasWeightDivergence={kit.hasWeightDivergence ?? false}
          weightDivergenceReason={kit.weightDivergenceReason ?? undefined}
        />
      ))}
    </div>
  );
}
