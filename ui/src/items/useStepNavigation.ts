import { useCallback } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { siblingStep } from '@/wizard/PickListStep';

// Moves to step N of the wizard whose step route is showing.
export function useGoToStep() {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  return useCallback((step: number) => navigate(siblingStep(pathname, step)), [navigate, pathname]);
}
