export { LoginScreen } from './LoginScreen';
export { FaceCapture } from './FaceCapture';
export { useFaceCapture } from './useFaceCapture';
