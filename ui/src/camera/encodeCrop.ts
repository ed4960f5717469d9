import type Cropper from 'cropperjs';

// The cropped region at the still's own resolution, as PNG.
export function encodeCrop(cropper: Cropper): string | undefined {
  const canvas = cropper.getCroppedCanvas();
  if (!canvas || canvas.width === 0 || canvas.height === 0) return undefined;
  return canvas.toDataURL('image/png');
}
