import { invoke } from './invoke';

export type Pagination = { page: number; pageSize: number; pageCount: number; total: number };
export type ListReply<T> = { data: T[]; meta?: { pagination?: Pagination } };
export type RecordReply<T> = { data: T; meta?: unknown };

export type GetInput = { entity: string; id?: string; params?: string };

// Reads carry no token; the page passes ids as text.
export function getRecords<T>(input: GetInput): Promise<ListReply<T>> {
  return invoke<ListReply<T>>('get', { input });
}
