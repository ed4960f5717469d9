// The first module the page runs: the face networks' files are fetched while the rest of the
// page script starts.
import { startFaceModelFetch } from '@/lib/faceModelFiles';

startFaceModelFetch();
