import { forwardRef, useState, type ButtonHTMLAttributes } from 'react';
import { Pencil, QrCode, Trash2 } from 'lucide-react';
import { Badge } from '@/components/Badge';
import { Button } from '@/components/Button';
import { DeleteConfirmDialog } from '@/components/DeleteConfirmDialog';
import { Popover, PopoverContent, PopoverTrigger } from '@/components/Popover';
import { PLACEHOLDER_IMAGE } from '@/lib/mediaUrl';
import { CardEditMenu, type CardType } from './CardEditMenu';

export type CardStatus = { label?: string | null; variant?: string | null };
export type CardLocation = { name?: string | null };

export type ListCardProps = {
  image?: string;
  title?: string;
  subTitle?: string;
  description?: string;
  count?: number | null;
  status?: CardStatus | null;
  location?: CardLocation | null;
  id?: string;
  type?: CardType;
  hasWeightDivergence?: boolean | null;
  weightDivergenceReason?: string | null;
  barcode?: string | null;
  openEditMenu?: boolean;
  onEdit?: () => void;
  onDelete?: () => void;
};

export function countLabel(count: number | null | undefined): string | undefined {
  if (!count) return undefined;
  return `${count}${count === 1 ? ' item' : ' itens'}`;
}

const EditButton = forwardRef<HTMLButtonElement, ButtonHTMLAttributes<HTMLButtonElement>>((props, ref) => (
  <Button ref={ref} type="button" size="icon" variant="soft" aria-label="Editar" {...props}>
    <Pencil className="h-4 w-4" />
  </Button>
));
EditButton.displayName = 'EditButton';

export function ListCard({
  image,
  title,
  subTitle,
  description,
  count,
  status,
  location,
  id,
  type = 'item',
  hasWeightDivergence = false,
  weightDivergenceReason,
  barcode,
  openEditMenu,
  onEdit,
  onDelete,
}: ListCardProps) {
  const [confirming, setConfirming] = useState(false);
  const counted = countLabel(count);

  let edit = null;
  if (onEdit) edit = <EditButton onClick={onEdit} />;
  else if (openEditMenu && id !== undefined)
    edit = (
      <CardEditMenu id={id} type={type}>
        <EditButton />
      </CardEditMenu>
    );

  return (
    <article className="flex flex-col overflow-hidden rounded-lg border border-slate-200 bg-white shadow-sm" aria-label={title}>
      <DeleteConfirmDialog
        title="Tem certeza que deseja deletar?"
        description="Toda a informação será perdida."
        isOpen={confirming}
        onCancel={() => setConfirming(false)}
        onDelete={() => {
          setConfirming(false);
          onDelete?.();
        }}
      />
      <div className="relative">
        {/* A lower picture on a short screen: two rows of cards in view instead of one. */}
        <img
          src={image || PLACEHOLDER_IMAGE}
          alt={title ?? ''}
          className="aspect-[1.25] w-full object-cover short:aspect-auto short:h-28"
        />
        {onDelete ? (
          <Button
            type="button"
            size="icon"
            variant="destructive"
            aria-label="Deletar"
            className="absolute left-2 top-2"
            onClick={() => setConfirming(true)}
          >
            <Trash2 className="h-4 w-4" />
          </Button>
        ) : null}
        {edit ? <div className="absolute right-2 top-2">{edit}</div> : null}
      </div>
      <div className="flex flex-1 flex-col gap-1 p-3">
        <div className="flex items-center gap-2">
          <h3 className="font-semibold">{title}</h3>
          {barcode ? (
            <Popover>
              <PopoverTrigger aria-label="Código de barras" className="text-slate-500">
                <QrCode className="h-4 w-4" />
              </PopoverTrigger>
              <PopoverContent className="w-auto break-all text-sm">{barcode}</PopoverContent>
            </Popover>
          ) : null}
        </div>
        {subTitle ? <p className="text-sm font-bold">{subTitle}</p> : null}
        {description ? <p className="text-sm text-slate-500">{description}</p> : null}
        <div className="mt-auto flex items-center gap-2 pt-2 text-sm">
          {counted ? <span>{counted}</span> : null}
          <span className="ml-auto flex flex-wrap justify-end gap-1">
            {location?.name ? <Badge variant="secondary">{location.name}</Badge> : null}
            {status?.label ? <Badge variant={status.variant}>{status.label}</Badge> : null}
          </span>
        </div>
      </div>
      {hasWeightDivergence ? (
        <Popover>
          <PopoverTrigger className="w-full bg-red-600 py-1 text-center text-sm font-semibold text-white">
            APRESENTA DIVERGÊNCIA
          </PopoverTrigger>
          {weightDivergenceReason ? <PopoverContent className="text-sm">{weightDivergenceReason}</PopoverContent> : null}
        </Popover>
      ) : null}
    </article>
  );
}
