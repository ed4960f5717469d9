export { DateRangeView, DateRangeViewFormat, WEEKDAY_FORMAT } from './DateRangeView';
export { DateRangePreset, dateRangePresets, applyDateRangeParams, readDayParam, type DateRangePresetOption } from './presets';
export { useDateRange, type DateRangeSelectEvent } from './useDateRange';
