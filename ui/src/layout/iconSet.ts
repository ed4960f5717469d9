// Every icon of the icon set by its name, with the set's older names: one on-demand chunk of data.
import set from 'virtual:kiosk-icon-set';

export const { drawings, aliases } = set;
