// Every icon of the icon set by its name, with the set's older names: one on-demand chunk.
import aliases from 'virtual:kiosk-icon-aliases';
import * as icons from 'lucide-react/dist/esm/icons/index.mjs';

export { aliases, icons };
