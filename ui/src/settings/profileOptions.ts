export type ProfileLocation = { id: number; name: string; module_role?: { has_balance?: boolean | null } | null };
export type ProfileDepartment = { id: number; name: string; locations?: ProfileLocation[] | null };
export type ProfileGroup = { label: string; options: { label: string; value: string }[] };

// The backend filter only says that a department has such a location; its other locations still come along.
export function profileGroups(departments: ProfileDepartment[], hasBalance: boolean): ProfileGroup[] {
  return departments
    .map((department) => ({
      label: department.name,
      options: (department.locations ?? [])
        .filter((location) => location.module_role?.has_balance === hasBalance)
        .map((location) => ({ label: location.name, value: String(location.id) })),
    }))
    .filter((group) => group.options.length > 0);
}

export function profileQuery(hasBalance: boolean): string {
  return new URLSearchParams([
    ['populate', 'locations,locations.module_role'],
    ['filters[locations][module_role][has_balance][$eq]', String(hasBalance)],
  ]).toString();
}
