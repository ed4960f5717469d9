import { useParams } from 'react-router';
import { usePagedList } from './usePagedList';

// The record whose id the route holds, read with `populate`; undefined until it has arrived.
export function useRouteRecord<T>(entity: string, populate: string): { id: string; record: T | undefined } {
  const { id = '' } = useParams();
  const { data } = usePagedList<T>(entity, id, populate);
  return { id, record: data && !Array.isArray(data) ? data : undefined };
}
