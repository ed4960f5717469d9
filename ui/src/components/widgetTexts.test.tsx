import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { PrimeReactProvider, localeOption } from 'primereact/api';
import { Calendar } from 'primereact/calendar';
import { Dropdown } from 'primereact/dropdown';
import { beforeAll, describe, expect, it } from 'vitest';
import { registerWidgetTexts, WIDGET_LOCALE } from './registerWidgetTexts';
import { WIDGET_TEXTS_PT_BR } from './widgetTexts';

beforeAll(() => registerWidgetTexts());

function withLocale(node: React.ReactNode) {
  return render(<PrimeReactProvider value={{ locale: WIDGET_LOCALE }}>{node}</PrimeReactProvider>);
}

describe('widget texts', () => {
  it('holds the whole table', () => {
    expect(Object.keys(WIDGET_TEXTS_PT_BR)).toHaveLength(70);
    expect(Object.keys(WIDGET_TEXTS_PT_BR.aria)).toHaveLength(56);
    expect(WIDGET_TEXTS_PT_BR.dateFormat).toBe('dd/MM/yy');
  });

  it.each([
    ['emptyMessage', 'Nenhuma opção disponível'],
    ['emptyFilterMessage', 'Nenhum resultado encontrado'],
    ['firstDayOfWeek', 0],
    ['accept', 'Sim'],
  ])('registers %s', (key, value) => {
    expect(localeOption(key, WIDGET_LOCALE)).toEqual(value);
  });

  it('keeps the English text of a key the table lacks, also among the assistive labels', () => {
    const english = localeOption('fileChosenMessage', 'en');
    expect(localeOption('fileChosenMessage', WIDGET_LOCALE)).toBe(english);
    const aria = localeOption('aria', WIDGET_LOCALE) as Record<string, string>;
    expect(aria.close).toBe('Fechar');
    expect(aria.listLabel).toBe((localeOption('aria', 'en') as Record<string, string>).listLabel);
  });

  it('starts a month view on Sunday with Portuguese names', () => {
    withLocale(<Calendar inline value={new Date(2026, 2, 10)} />);
    const headers = Array.from(document.querySelectorAll('.p-datepicker-calendar thead th')).map((th) => th.textContent);
    expect(headers).toEqual(['D', 'S', 'T', 'Q', 'Q', 'S', 'S']);
    expect(screen.getByText('Março')).toBeInTheDocument();
  });

  it('shows the empty message of a drop-down without options', async () => {
    const { container } = withLocale(<Dropdown options={[]} appendTo="self" />);
    await userEvent.setup().click(container.querySelector('.p-dropdown') as HTMLElement);
    expect(await screen.findByText('Nenhuma opção disponível')).toBeInTheDocument();
  });
});
