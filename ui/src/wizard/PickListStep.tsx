import { useEffect, useState } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { PickList } from 'primereact/picklist';
import PrimeReact, { localeOption } from 'primereact/api';
import { Button } from '@/components/Button';
import { ZoomableImage } from '@/components/ZoomableImage';
import { mediaUrl } from '@/lib/mediaUrl';
import type { Media } from '@/lib/records';

export type PickRecord = { id: number | string; name?: string; photo?: Media | null; [key: string]: unknown };

export type PickListStepProps<T extends PickRecord> = {
  data: T[];
  nextstep: number;
  // A promise holds the step until it settles; false keeps the step, to try again.
  onSubmit?: (selected: T[]) => void | Promise<boolean>;
  targetInitData?: T[];
  requiredAll?: boolean;
  canGoBack?: boolean;
};

// Ids arrive as numbers from some reads and as text from others.
export function withoutIds<T extends PickRecord>(records: T[], taken: PickRecord[]): T[] {
  const ids = new Set(taken.map((record) => String(record.id)));
  return records.filter((record) => !ids.has(String(record.id)));
}

// The address of another step of the same wizard. Steps are drawn by the wizard's own route, so a
// route-relative "../step-N" would climb above the wizard; the current address is the reference instead.
export function siblingStep(pathname: string, step: number): string {
  return `${pathname.replace(/\/[^/]*\/?$/, '')}/step-${step}`;
}

export function canContinue(selectedCount: number, availableCount: number, requiredAll = false): boolean {
  if (selectedCount === 0) return false;
  return !requiredAll || availableCount === 0;
}

// The pick list keeps a private copy of the widget texts for its move buttons, so the
// registered labels are handed to those buttons directly.
const MOVE_BUTTONS = ['moveToTarget', 'moveAllToTarget', 'moveToSource', 'moveAllToSource'] as const;

function moveButtonLabels() {
  const aria = (localeOption('aria', PrimeReact.locale ?? 'en') ?? {}) as Record<string, string>;
  return Object.fromEntries(MOVE_BUTTONS.map((key) => [`${key}Button`, { root: { 'aria-label': aria[key] } }]));
}

// Lower on a short window, so the move buttons between the lists and "Continuar" stay in view.
const LIST_HEIGHT = 'min(60rem, max(20rem, calc(100vh - 26rem)))';

function RecordRow({ record }: { record: PickRecord }) {
  return (
    <div className="flex items-center gap-4">
      <ZoomableImage src={mediaUrl(record.photo)?.url} alt={record.name ?? ''} className="aspect-[1.25] h-24 rounded-md" />
      <span className="font-semibold uppercase">{record.name}</span>
    </div>
  );
}

export function PickListStep<T extends PickRecord>({
  data,
  nextstep,
  onSubmit,
  targetInitData,
  requiredAll = false,
  canGoBack = false,
}: PickListStepProps<T>) {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const [source, setSource] = useState<T[]>(data);
  const [target, setTarget] = useState<T[]>([]);
  const [submitting, setSubmitting] = useState(false);

  // Set again only when other records are chosen: the same ones handed again (a draft read once
  // more, answering late) must not undo what was moved meanwhile.
  const chosenIds = targetInitData?.map((record) => String(record.id)).join(',');
  useEffect(() => {
    if (!targetInitData) return;
    setTarget(targetInitData);
    setSource(withoutIds(data, targetInitData));
    // data and the records are read at the moment the chosen ids change, as the step was given them
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [chosenIds]);

  return (
    <div className="flex flex-col gap-4">
      <PickList
        dataKey="id"
        source={source}
        target={target}
        onChange={(event) => {
          // The widget types its lists as anything; they hold the records it was given.
          setSource(event.source as T[]);
          setTarget(event.target as T[]);
        }}
        itemTemplate={(record: T) => <RecordRow record={record} />}
        sourceHeader={`Kits disponíveis: ${source.length}`}
        targetHeader={`Kits selecionados: ${target.length}`}
        filter
        filterBy="name"
        sourceFilterPlaceholder="Pesquisar por nome"
        targetFilterPlaceholder="Pesquisar por nome"
        showSourceControls={false}
        showTargetControls={false}
        pt={moveButtonLabels()}
        sourceStyle={{ height: LIST_HEIGHT }}
        targetStyle={{ height: LIST_HEIGHT }}
      />
      <div className="screen-actions flex justify-between">
        {canGoBack ? (
          <Button variant="secondary" onClick={() => navigate(`${siblingStep(pathname, nextstep - 2)}/?back`)}>
            Voltar
          </Button>
        ) : (
          <span />
        )}
        <Button
          disabled={submitting || !canContinue(target.length, source.length, requiredAll)}
          onClick={() => {
            const submitted = onSubmit?.(target);
            if (!submitted) {
              void navigate(siblingStep(pathname, nextstep));
              return;
            }
            setSubmitting(true);
            void submitted.then((stored) => {
              setSubmitting(false);
              if (stored) void navigate(siblingStep(pathname, nextstep));
            });
          }}
        >
          Continuar
        </Button>
      </div>
    </div>
  );
}
