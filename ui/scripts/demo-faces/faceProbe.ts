// Loaded into Chromium by make-demo-faces.mjs: the page's own face networks and detector,
// applied to a still picture as the login camera's frames are.
import { loadFaceModels } from '@/lib/faceModels';
import { detectFace } from '@/login/detectFace';

export { loadFaceModels };

export async function describePicture(dataUrl: string) {
  const picture = new Image();
  picture.src = dataUrl;
  await picture.decode();
  // The detector takes any drawable source; the page hands it the camera's video element.
  return detectFace(picture as unknown as HTMLVideoElement);
}
