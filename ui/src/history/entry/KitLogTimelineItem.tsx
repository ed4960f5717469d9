import { isGroup, type TimelineElement } from '../kitLogRecords';
import { accordionIcon, recordCountText } from './accordionIcon';
import { CollapsibleStack } from './CollapsibleStack';
import { kitLogHeader } from './kitLogHeader';
import { KitLogGroupTabs, memberKey } from './KitLogGroupTabs';

// What stands in one timeline element: an entry's tab, or a group's count that opens onto its members.
export function KitLogTimelineItem({ log }: { log: TimelineElement }) {
  if (!isGroup(log)) {
    return (
      <CollapsibleStack
        icon={(open) => accordionIcon(open, false)}
        panels={[{ key: memberKey(log, 0), header: kitLogHeader(log), content: () => <KitLogGroupTabs log={log} /> }]}
      />
    );
  }
  const calendar = log.items.some((member) => isGroup(member) && member.items.length > 0);
  return (
    <CollapsibleStack
      plain
      panels={[
        {
          key: memberKey(log, 0),
          header: recordCountText(log.total),
          content: () => (
            <CollapsibleStack
              multiple
              initiallyOpen={[0]}
              icon={(open) => accordionIcon(open, calendar)}
              panels={log.items.map((member, index) => ({
                key: memberKey(member, index),
                header: kitLogHeader(member, true),
                content: () => <KitLogGroupTabs log={member} />,
              }))}
            />
          ),
        },
      ]}
    />
  );
}
