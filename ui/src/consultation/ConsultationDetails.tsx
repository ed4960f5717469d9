import type { ReactNode } from 'react';
import { QrCode } from 'lucide-react';
import { Carousel } from 'primereact/carousel';
import { Badge } from '@/components/Badge';
import { ItemCard } from '@/components/ItemCard';
import { ZoomableImage } from '@/components/ZoomableImage';
import { cn } from '@/lib/cn';
import { mediaUrl } from '@/lib/mediaUrl';
import type { Media } from '@/lib/records';
import { fieldLabels, type FieldLabelKey } from '@/lib/fieldLabels';
import type { FoundRecord } from './lookupByBarcode';
import { shownRecord, type ConsultedRecord } from './shownRecord';

// "-" for a field the record has but leaves empty, nothing for one it lacks.
function fieldValue(record: ConsultedRecord, key: string): string | undefined {
  if (!Object.prototype.hasOwnProperty.call(record, key)) return undefined;
  const value = record[key];
  if (value === null || value === undefined || value === '' || value === 0 || value === false) return '-';
  if (typeof value === 'string' || typeof value === 'number') return String(value);
  return '-';
}

function linkedText(value: unknown, field: 'label' | 'name'): string | undefined {
  if (typeof value !== 'object' || value === null) return undefined;
  const text = (value as Record<string, unknown>)[field];
  return typeof text === 'string' && text ? text : undefined;
}

type RowProps = {
  record: ConsultedRecord;
  field: FieldLabelKey;
  suffix?: string;
  display?: ReactNode;
  wide?: boolean;
  spaced?: boolean;
};

function Row({ record, field, suffix, display, wide, spaced }: RowProps) {
  const value = fieldValue(record, field);
  if (value === undefined && display === undefined) return null;
  return (
    <p className={cn(wide && 'col-span-2', spaced && 'mt-4')} data-field={field}>
      <b>
        {fieldLabels[field]}
        {suffix ? ` ${suffix}` : ''}:{' '}
      </b>
      {display ?? value}
    </p>
  );
}

export function ConsultationDetails({ data }: { data?: FoundRecord }) {
  if (!data) return null;
  const { record, kitItems, asItem, highlightId } = shownRecord(data);
  const photo = mediaUrl(record.photo as Media | null | undefined)?.url;
  const linked = (field: string, text: 'label' | 'name' = 'label') => linkedText(record[field], text);

  return (
    <div className="grid grid-cols-2 gap-x-8 gap-y-2 pb-8 text-lg" data-testid="consultation-details">
      <div className="col-span-2 flex flex-col items-center gap-3">
        <p className="flex items-center gap-2 text-3xl font-bold">
          <QrCode size={32} />
          {typeof record.barcode === 'string' ? record.barcode : ''}
        </p>
        <ZoomableImage src={photo} alt={typeof record.name === 'string' ? record.name : ''} className="h-[27.45rem] rounded-lg" />
      </div>
      <Row record={record} field="id" />
      <Row record={record} field="name" suffix={asItem ? 'do Item' : 'do Kit'} />
      <Row record={record} field="shortName" />
      <Row record={record} field="status" display={linked('status')} />
      <Row record={record} field="location" display={linked('location', 'name')} />
      <Row record={record} field="itemType" display={linked('itemType')} />
      <Row record={record} field="packageType" display={linked('packageType')} />
      <Row record={record} field="sterilizationType" display={linked('sterilizationType')} />
      <Row record={record} field="medicalSpecialty" display={linked('medicalSpecialty')} />
      <Row record={record} field="doctor" wide={!asItem} />
      <Row record={record} field="supplier" />
      <Row record={record} field="amount" />
      <Row record={record} field="description" wide spaced />
      <Row record={record} field="supplierDescription" wide />
      {asItem ? null : (
        <>
          <Row
            record={record}
            field="hasWeightDivergence"
            spaced
            display={record.hasWeightDivergence === true ? <Badge variant="destructive">Sim</Badge> : <Badge variant="success">Não</Badge>}
          />
          <Row record={record} field="weightDivergenceReason" spaced />
          {kitItems.length > 0 ? (
            <div className="col-span-2 mt-6 flex flex-col gap-2" data-testid="kit-items">
              <p className="font-bold">ITENS DO KIT</p>
              <Carousel
                value={kitItems}
                numVisible={3}
                numScroll={1}
                itemTemplate={(item: ConsultedRecord) => (
                  <ItemCard item={item} highlight={highlightId !== undefined && item.id === highlightId} />
                )}
              />
            </div>
          ) : null}
        </>
      )}
    </div>
  );
}
