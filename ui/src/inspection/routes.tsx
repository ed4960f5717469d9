import type { RouteObject } from 'react-router';
import { wizardRoute } from '@/routing/areaRoutes';
import type { RouteHandle } from '@/routing/handles';

const INSPECTION: RouteHandle = { title: 'Inspeção', description: 'Escaneie o QR Code do kit para iniciar a inspeção.' };
const INSPECTION_STEPS = ['Ler QR Code', 'Listagem de Items', 'Inspeção do Kit', 'Imprimir Etiqueta'];
const INSPECTION_LIGHT_STEPS = ['Ler QR Code', 'Inspeção do Kit'];

const fullWizard = async () => (await import('./InspectionWizard')).InspectionWizard;
const lightWizard = async () => (await import('./LightInspectionWizard')).LightInspectionWizard;

export const inspectionRoutes: RouteObject[] = [
  wizardRoute('inspection', INSPECTION, INSPECTION_STEPS, fullWizard),
  wizardRoute('inspection-light', INSPECTION, INSPECTION_LIGHT_STEPS, lightWizard),
  wizardRoute('stock/inspection', INSPECTION, INSPECTION_STEPS, fullWizard),
  wizardRoute('stock/inspection-light', INSPECTION, INSPECTION_LIGHT_STEPS, lightWizard),
];
