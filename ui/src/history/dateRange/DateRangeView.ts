import { differenceInMonths, differenceInYears, isSameDay, isValid } from 'date-fns';
import { formatDate } from '@/lib/formatDate';

// How the timeline writes its elements' dates, by the span's size.
export const DateRangeViewFormat = {
  ByHour: 'HH:mm',
  ByDay: 'PP',
  ByMonth: 'MMM yy',
  ByYear: 'yyyy',
} as const;

export type DateRangeViewFormat = (typeof DateRangeViewFormat)[keyof typeof DateRangeViewFormat];

export const WEEKDAY_FORMAT = 'EEEE';
const SINGLE_DAY_FORMAT = 'PP, EEEE';

function validDate(date: Date | null | undefined): Date | undefined {
  return date instanceof Date && isValid(date) ? date : undefined;
}

// A span of days: whether it is one day or whole months or years long, the level the timeline
// groups at, and the span in words for the header.
export class DateRangeView {
  initDate?: Date;
  endDate?: Date;
  view: DateRangeViewFormat = DateRangeViewFormat.ByDay;
  isSingleDay = false;
  hasDiffInYears = false;
  hasDiffInMonths = false;
  dateString = '';

  constructor(start?: Date | null, end?: Date | null) {
    this.setDates(start, end);
  }

  setDates(start?: Date | null, end?: Date | null): void {
    this.initDate = validDate(start);
    this.endDate = validDate(end);
    this.build();
  }

  build(): void {
    this.setIsSingleDay();
    this.setHasDiffInYears();
    this.setHasDiffInMonths();
    this.setView();
    this.setDateString();
  }

  private setIsSingleDay() {
    this.isSingleDay = !!this.initDate && !!this.endDate && isSameDay(this.initDate, this.endDate);
  }

  private setHasDiffInYears() {
    this.hasDiffInYears = !!this.initDate && !!this.endDate && differenceInYears(this.endDate, this.initDate) > 0;
  }

  private setHasDiffInMonths() {
    this.hasDiffInMonths = !!this.initDate && !!this.endDate && differenceInMonths(this.endDate, this.initDate) > 0;
  }

  private setView() {
    if (!this.initDate && !this.endDate) return;
    if (this.hasDiffInYears) this.view = DateRangeViewFormat.ByYear;
    else if (this.hasDiffInMonths) this.view = DateRangeViewFormat.ByMonth;
    else if (this.isSingleDay) this.view = DateRangeViewFormat.ByHour;
    else this.view = DateRangeViewFormat.ByDay;
  }

  private setDateString() {
    const pattern = this.isSingleDay ? SINGLE_DAY_FORMAT : DateRangeViewFormat.ByDay;
    const start = formatDate(this.initDate, pattern);
    const end = formatDate(this.endDate, pattern);
    if (this.initDate && this.endDate) this.dateString = this.isSingleDay ? start : `${start} - ${end}`;
    else if (this.initDate) this.dateString = `a partir de ${start}`;
    else if (this.endDate) this.dateString = `até ${end}`;
    else this.dateString = '';
  }
}
