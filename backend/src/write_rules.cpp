#include "write_rules.hpp"

namespace content {

ApiResult<void> check_write_rules(const Schema& schema, const Collection& collection, bool existing_record,
                                  const kiosk::Json* data) {
  if (collection.append_only && (existing_record || data == nullptr))
    return api_fail(403, "ForbiddenError", "Forbidden: " + collection.name + " entries cannot be changed or deleted");
  if (data == nullptr || !data->is_object()) return {};
  for (const auto& [key, value] : data->items()) {
    const Field* f = collection.field(key);
    if (!f || f->kind != FieldKind::Inverse) continue;
    // The relation is stored on the other side: writing this side writes that collection's records.
    const Collection* owner = schema.find(f->target);
    if (owner && !owner->writable) return api_fail(403, "ForbiddenError", "Forbidden: " + key + " cannot be written");
  }
  return {};
}

}  // namespace content
