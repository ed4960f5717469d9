import { addLocale, locale, localeOptions } from 'primereact/api';
import { WIDGET_TEXTS_PT_BR } from './widgetTexts';

export const WIDGET_LOCALE = 'pt-br';

// The widget set merges only the top level over English; merge the assistive labels too,
// so a label the table lacks keeps its English text instead of vanishing.
export function registerWidgetTexts(): void {
  const english = localeOptions('en') as { aria?: Record<string, string> };
  addLocale(WIDGET_LOCALE, {
    ...WIDGET_TEXTS_PT_BR,
    aria: { ...(english.aria ?? {}), ...WIDGET_TEXTS_PT_BR.aria },
  } as unknown as Parameters<typeof addLocale>[1]);
  // Several widgets read the global choice rather than the provider's.
  locale(WIDGET_LOCALE);
}
