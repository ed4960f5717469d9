import { getRecords } from '@/lib/backend';
import type { LocationRecord } from '@/kits';

// The department's clean area; nothing when the department has none.
export async function findCleanArea(departmentId: number | string | null | undefined): Promise<LocationRecord | undefined> {
  if (departmentId === null || departmentId === undefined || departmentId === '') return undefined;
  const reply = await getRecords<LocationRecord>({
    entity: 'locations',
    params: `filters[module_role][is_clean_area][$eq]=true&filters[department][id][$eq]=${encodeURIComponent(String(departmentId))}`,
  });
  return reply?.data?.[0] ?? undefined;
}

export function noCleanAreaText(departmentName: string | null | undefined): string {
  return `O centro cirúrgico ${departmentName ?? ''} não tem área limpa cadastrada. Nenhum kit pode ser liberado para esta cirurgia.`;
}
