import { useCallback } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { siblingStep } from './PickListStep';

// Moves to step N of the wizard under whichever of its paths it was opened with.
export function useGoToStep() {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  return useCallback(
    (step: number) => {
      void navigate(siblingStep(pathname, step));
    },
    [navigate, pathname],
  );
}
