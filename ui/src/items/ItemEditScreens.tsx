import { useNavigate } from 'react-router';
import { PhotoEditStep } from '@/camera/PhotoEditStep';
import { StepFrame } from '@/wizard/StepFrame';
import { ItemEditInfoForm } from './ItemEditInfoForm';
import { ITEM_EDIT_FAILED, ITEM_EDITED, saveItemEdit } from './saveItemEdit';
import { useEditedItem } from './useEditedItem';

export function ItemEditInfoScreen() {
  const { id, item } = useEditedItem();
  return <StepFrame>{item ? <ItemEditInfoForm id={id} item={item} /> : null}</StepFrame>;
}

export function ItemEditPhotoScreen() {
  const navigate = useNavigate();
  const { id, item } = useEditedItem();
  return (
    <StepFrame>
      {item ? (
        <PhotoEditStep
          save={(photo) => saveItemEdit(id, { photo })}
          savedText={ITEM_EDITED}
          failedText={ITEM_EDIT_FAILED}
          onBack={() => navigate('/stock/items')}
          onSaved={() => navigate('/stock/items')}
        />
      ) : null}
    </StepFrame>
  );
}
