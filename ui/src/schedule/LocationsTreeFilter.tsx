import { useEffect, useRef, useState } from 'react';
import { Tree } from 'primereact/tree';
import { getRecords } from '@/lib/backend';
import { useLocationsParam } from './agendaParams';
import {
  buildLocationTree,
  initialCheckState,
  selectionAfterCheck,
  treeLocationIds,
  type CheckState,
  type RoomNode,
  type TreeDepartment,
} from './locationTree';

// Departments that have a surgery room, with their places and the roles that tell the rooms apart.
export const TREE_PARAMS = 'populate=locations,locations.module_role&filters[locations][module_role][is_surgery_room][$eq]=true';

export function LocationsTreeFilter() {
  const [selected, setSelected] = useLocationsParam();
  const [tree, setTree] = useState<RoomNode[]>();
  const [checkState, setCheckState] = useState<CheckState>({});
  const computed = useRef(false);

  useEffect(() => {
    let live = true;
    getRecords<TreeDepartment>({ entity: 'departments', params: TREE_PARAMS }).then(
      (reply) => {
        if (live) setTree(buildLocationTree(reply.data ?? []));
      },
      (error) => console.error(error),
    );
    return () => {
      live = false;
    };
  }, []);

  useEffect(() => {
    if (!tree) return;
    if (selected.length === 0) {
      const all = treeLocationIds(tree);
      if (all.length > 0) setSelected(all);
    }
    if (!computed.current) {
      computed.current = true;
      setCheckState(initialCheckState(tree, selected));
    }
  }, [tree, selected, setSelected]);

  if (!tree) return null;
  return (
    <Tree
      value={tree}
      selectionMode="checkbox"
      selectionKeys={checkState}
      onSelectionChange={(event) => {
        const next = (event.value ?? {}) as CheckState;
        setCheckState(next);
        setSelected(selectionAfterCheck(tree, next, selected));
      }}
      className="rooms-tree w-full border-0 p-0"
    />
  );
}
