import { ZoomableImage } from '@/components/ZoomableImage';
import { loggedRecord, type KitLogEntry } from '../kitLogRecords';
import { labelledFieldRows } from './labelledFieldRows';
import { fillPlaceholders, hasPlaceholders } from './placeholders';

export const UNKNOWN_AUTHOR = 'não identificado';

function FieldBox({ title, data }: { title: string; data: unknown }) {
  const rows = labelledFieldRows(data);
  const textRows = rows.filter((row) => !row.image);
  const imageRows = rows.filter((row) => row.image);
  return (
    <fieldset className="rounded-md border border-slate-300 px-4 pb-3">
      <legend className="px-1 font-semibold">{title}</legend>
      <dl className="grid grid-cols-2 gap-x-6 gap-y-1">
        {textRows.map((row) => (
          <div key={row.key} className="break-words">
            <dt className="inline font-bold">{row.label}: </dt>
            <dd className="inline">{row.value}</dd>
          </div>
        ))}
      </dl>
      {imageRows.length > 0 ? (
        <div className="mt-3 flex flex-col gap-2">
          <p className="font-bold">Imagens</p>
          {imageRows.map((row) => (
            <ZoomableImage key={row.key} src={row.image} alt={row.label} className="max-h-64 rounded-md" />
          ))}
        </div>
      ) : null}
    </fieldset>
  );
}

// The body of one entry: what happened in the words of its type, then the fields before and after.
export function KitLogEntryView({ log, user }: { log: KitLogEntry; user?: unknown }) {
  const description = typeof log.kitLogType?.description === 'string' ? log.kitLogType.description : '';
  const oldData = loggedRecord(log.oldData);
  const newData = loggedRecord(log.newData);
  const author = typeof user === 'string' && user ? user : UNKNOWN_AUTHOR;
  const single = (!oldData && !newData) || hasPlaceholders(description);

  return (
    <div className="flex flex-col gap-3">
      {single ? (
        <p>{fillPlaceholders(description, newData)}</p>
      ) : (
        <>
          <p>{description}</p>
          {oldData ? <FieldBox title="De" data={oldData} /> : null}
          <FieldBox title={oldData ? 'Para' : 'Detalhes'} data={newData} />
        </>
      )}
      <p className="self-end text-sm">
        Ação realizada pelo usuário <i>{author}</i>
      </p>
    </div>
  );
}
