#include "record_owner.hpp"

#include "record_writer.hpp"

namespace content {
namespace {

std::unexpected<ApiError> forbidden() {
  return api_fail(403, "ForbiddenError", "Forbidden");
}

// Exactly the answer for an id no record has.
std::unexpected<ApiError> not_found() {
  return api_fail(404, "NotFoundError", "Not Found");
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
    const bool mine = !rows->empty() && std::holds_alternative<std::int64_t>((*rows)[0][0]) &&
                      std::get<std::int64_t>((*rows)[0][0]) == user_id;
    // Another user's face record is not there for this user, or its id would tell whose face is registered.
    if (collection.owner_reads_only && !mine) return not_found();
    if (rows->empty()) return {};
    if (!mine) return forbidden();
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
