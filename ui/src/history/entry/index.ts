export { KitLogTimelineItem } from './KitLogTimelineItem';
export { KitLogGroupTabs } from './KitLogGroupTabs';
export { KitLogEntryView, UNKNOWN_AUTHOR } from './KitLogEntryView';
export { kitLogHeader } from './kitLogHeader';
export { accordionIcon, recordCountText } from './accordionIcon';
export { formatFieldValue } from './formatFieldValue';
export { labelledFieldRows, type LabelledRow } from './labelledFieldRows';
export { fillPlaceholders, hasPlaceholders } from './placeholders';
