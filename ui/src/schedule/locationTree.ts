import type { TreeNode } from 'primereact/treenode';
import type { NamedRecord } from '@/surgeries/types';

export type TreeLocation = NamedRecord & { module_role?: { is_surgery_room?: boolean | null } | null };
export type TreeDepartment = NamedRecord & { locations?: TreeLocation[] | null };

// Per node key, as the tree widget keeps its check boxes.
export type CheckState = Record<string, { checked?: boolean; partialChecked?: boolean }>;

// The widget's node types its data as anything; these nodes carry the rooms' ids.
export type RoomNode = Omit<TreeNode, 'data' | 'children'> & { data: { ids: number[]; color?: string | null }; children?: RoomNode[] };

// The departments with their surgery rooms only; a department left without rooms is left out.
export function buildLocationTree(departments: TreeDepartment[]): RoomNode[] {
  return departments.flatMap((department) => {
    const rooms = (department.locations ?? []).filter((location) => location.module_role?.is_surgery_room === true);
    if (rooms.length === 0) return [];
    const color = department.color ?? undefined;
    const style = { '--room-color': color ?? '#3b82f6' } as RoomNode['style'];
    const children: RoomNode[] = rooms.map((room) => ({
      key: `locations.${room.id}`,
      label: room.name ?? '',
      data: { ids: [Number(room.id)], color },
      style,
    }));
    return [
      {
        key: `departments.${department.id}`,
        label: department.name ?? '',
        data: { ids: children.flatMap((child) => child.data.ids), color },
        style,
        children,
      },
    ];
  });
}

export function treeLocationIds(tree: RoomNode[]): number[] {
  return tree.flatMap((department) => department.data.ids);
}

// Rooms in the list are checked; a department is checked when all its rooms are, partly checked when some are.
// An empty list checks everything.
export function initialCheckState(tree: RoomNode[], selected: number[]): CheckState {
  const chosen = new Set(selected);
  const state: CheckState = {};
  for (const department of tree) {
    const rooms = department.children ?? [];
    const checkedRooms = rooms.filter((room) => selected.length === 0 || chosen.has(room.data.ids[0]));
    for (const room of checkedRooms) state[String(room.key)] = { checked: true, partialChecked: false };
    if (checkedRooms.length === 0) continue;
    const all = checkedRooms.length === rooms.length;
    state[String(department.key)] = { checked: all, partialChecked: !all };
  }
  return state;
}

// Rooms checked now are added, rooms of the tree no longer checked are removed; the "no room" id 0 goes too.
export function selectionAfterCheck(tree: RoomNode[], state: CheckState, selected: number[]): number[] {
  const rooms = tree.flatMap((department) => department.children ?? []);
  const checked = new Set(rooms.filter((room) => state[String(room.key)]?.checked).map((room) => room.data.ids[0]));
  const inTree = new Set(treeLocationIds(tree));
  const kept = selected.filter((id) => id !== 0 && (!inTree.has(id) || checked.has(id)));
  const added = [...checked].filter((id) => !kept.includes(id));
  return [...kept, ...added];
}
