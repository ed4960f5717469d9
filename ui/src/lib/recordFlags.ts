// The true-or-false fields of every collection the page creates records in. A content service
// without field defaults stores null for a flag that a create leaves out, and the lists' `$ne true`
// and `$eq false` filters then never find the record: every create names each flag.
export const BOOLEAN_FIELDS = {
  kits: ['hasWeightDivergence'],
  'kit-items': ['isPackage', 'isImplantable'],
  items: [],
  surgeries: ['isCancelled', 'isChecked', 'kitsReleased'],
  'user-medias': [],
} as const satisfies Record<string, readonly string[]>;

export type CreatedEntity = keyof typeof BOOLEAN_FIELDS;

// The body of a create with every flag of its collection: true only where the screen set true.
export function createBody(entity: CreatedEntity, body: Record<string, unknown>): Record<string, unknown> {
  const flags: Record<string, boolean> = {};
  for (const field of BOOLEAN_FIELDS[entity]) flags[field] = body[field] === true;
  return { ...body, ...flags };
}
