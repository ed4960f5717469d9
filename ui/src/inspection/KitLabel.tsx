import { cloneElement, useRef, type MouseEvent, type ReactElement } from 'react';
import { useReactToPrint } from 'react-to-print';
import { printFrame, type PrintOutcome } from './printOutcome';
import { useQrImage } from './useQrImage';

export type KitLabelProps = {
  button: ReactElement<{ onClick?: (event: MouseEvent) => void; disabled?: boolean }>;
  qrCodeText: string;
  kitName: string;
  kitItensCount: number;
  // Runs once the print dialog has closed, with what became of the label.
  onAfterPrint?: (outcome: PrintOutcome) => void;
};

// Only the label goes to the printer, edge to edge and in its own colours. The print frame is as
// large as the window and takes the page's styles, whose screen-high root would make a tall window
// print a second, blank page (a wasted label): there the document is as high as the label.
export const LABEL_PAGE_STYLE = [
  '@page { size: auto; margin: 0; }',
  'html, body { height: auto !important; min-height: 0 !important; overflow: visible !important; margin: 0; }',
  'body { -webkit-print-color-adjust: exact; print-color-adjust: exact; }',
].join(' ');

// The printable kit label; on screen only its print button shows.
export function KitLabel({ button, qrCodeText, kitName, kitItensCount, onAfterPrint }: KitLabelProps) {
  const labelRef = useRef<HTMLDivElement>(null);
  const { image, canvas, pending } = useQrImage(qrCodeText);
  const outcome = useRef<PrintOutcome>('failed');
  const print = useReactToPrint({
    contentRef: labelRef,
    pageStyle: LABEL_PAGE_STYLE,
    print: async (frame) => {
      outcome.current = await printFrame(frame);
    },
    onAfterPrint: () => onAfterPrint?.(outcome.current),
  });

  return (
    <>
      {/* A label is printed only with the QR code of its own kit on it. */}
      {cloneElement(button, { onClick: () => print(), disabled: button.props.disabled || pending })}
      <div className="hidden" aria-hidden>
        {canvas}
        <div ref={labelRef} data-testid="kit-label" className="box-border bg-white p-5" style={{ width: 394, height: 198 }}>
          <div className="flex h-full overflow-hidden rounded-lg border-2 border-black">
            <div className="flex shrink-0 items-center justify-center p-5">
              {image ? <img src={image} alt="QR Code" width={115} height={115} /> : null}
            </div>
            <div className="flex min-w-0 flex-1 flex-col border-l-2 border-black">
              <div className="flex h-1/2 items-center justify-center border-b-2 border-black py-2">
                <img src="/logo-velm.jpeg" alt="Logo" className="h-full object-contain" />
              </div>
              <div className="flex h-1/2 flex-col items-center justify-center px-2 text-center text-[0.65rem] font-semibold uppercase">
                <p className="line-clamp-2">{kitName}</p>
                <p>{kitItensCount} itens</p>
              </div>
            </div>
          </div>
        </div>
      </div>
    </>
  );
}
