import { useEffect, useRef, useState, type ReactNode } from 'react';
import { QRCodeCanvas } from 'qrcode.react';

export const QR_SIZE = 115;

// A PNG of the text's QR code (no quiet zone, error correction M), drawn on a canvas kept out of
// sight; empty text, or a canvas that cannot be read, gives no image. The canvas is drawn after
// the screen is, so `pending` says the image of the current text is not there yet.
export function useQrImage(text: string): { image: string; canvas: ReactNode; pending: boolean } {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const [image, setImage] = useState('');
  const [madeFor, setMadeFor] = useState<string>();

  useEffect(() => {
    try {
      if (!text) throw new Error('no text to encode');
      const canvas = canvasRef.current;
      if (!canvas) throw new Error('the QR code was not drawn');
      setImage(canvas.toDataURL('image/png'));
    } catch (error) {
      console.error('Failed to generate QR code:', error);
      setImage('');
    }
    setMadeFor(text);
  }, [text]);

  const canvas = text ? <QRCodeCanvas ref={canvasRef} value={text} size={QR_SIZE} level="M" marginSize={0} boostLevel={false} /> : null;
  return { image, canvas, pending: madeFor !== text };
}
