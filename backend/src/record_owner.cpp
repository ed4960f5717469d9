#include "record_owner.hpp"

#include "record_writer.hpp"

namespace content {
namespace {

std::unexpected<ApiError> forbidden() {
  return api_fail(403, "ForbiddenError", "Forbidden");
}

}  // namespace

ApiResult<void> check_owner(Database& db, const Collection& collection, std::optional<std::int64_t> id,
                            const kiosk::Json* data, std::int64_t user_id) {
  if (collection.owner_field.empty()) return {};
  const Field* owner = collection.field(collection.owner_field);
  if (owner == nullptr) return forbidden();
  if (id) {
    auto rows = db.query("SELECT " + Schema::column(*owner) + " FROM " + collection.table + " WHERE id = ?", {*id});
    if (!rows) return api_fail(500, "InternalServerError", "Internal Server Error");
    if (rows->empty()) return {};
    const SqlValue& current = (*rows)[0][0];
    if (!std::holds_alternative<std::int64_t>(current) || std::get<std::int64_t>(current) != user_id)
      return forbidden();
  }
  if (data == nullptr) return {};
  const auto given = data->find(owner->name);
  if (given == data->end()) {
    // A new record names its owner; a change may leave it as it is.
    return id ? ApiResult<void>{} : forbidden();
  }
  if (relation_id(*given) != user_id) return forbidden();
  return {};
}

}  // namespace content
