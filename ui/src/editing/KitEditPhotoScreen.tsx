import { useNavigate } from 'react-router';
import { HeartbeatLoader } from '@/components/HeartbeatLoader';
import { PhotoEditStep } from '@/camera/PhotoEditStep';
import { KIT_EDIT_FAILED, KIT_EDITED, saveKitEdit } from './saveKitEdit';
import { useEditedKit } from './useEditedKit';

export function KitEditPhotoScreen() {
  const navigate = useNavigate();
  const { id, kit } = useEditedKit();
  if (!kit) return <HeartbeatLoader />;
  return (
    <PhotoEditStep
      save={(photo) => saveKitEdit(id, { photo })}
      savedText={KIT_EDITED}
      failedText={KIT_EDIT_FAILED}
      onBack={() => navigate(-1)}
      onSaved={() => navigate('/stock/kits')}
    />
  );
}
