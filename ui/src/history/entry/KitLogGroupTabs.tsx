import { isGroup, type TimelineElement } from '../kitLogRecords';
import { accordionIcon } from './accordionIcon';
import { CollapsibleStack } from './CollapsibleStack';
import { kitLogHeader } from './kitLogHeader';
import { KitLogEntryView } from './KitLogEntryView';

export function memberKey(member: TimelineElement, index: number): string {
  return isGroup(member) ? `g-${member.createdAt}` : `e-${member.id ?? index}`;
}

// A group's members as nested tabs, the first open; an entry's own body.
export function KitLogGroupTabs({ log }: { log: TimelineElement }) {
  if (!isGroup(log)) return <KitLogEntryView log={log} user={log.user?.name} />;
  return (
    <CollapsibleStack
      multiple
      initiallyOpen={[0]}
      icon={(open) => accordionIcon(open, false)}
      panels={log.items.map((member, index) => ({
        key: memberKey(member, index),
        header: kitLogHeader(member, true),
        content: () => <KitLogGroupTabs log={member} />,
      }))}
    />
  );
}
