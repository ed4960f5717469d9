#pragma once
// Records that belong to one user (a collection with an owner field): a user
// token may create, change or delete only its own.
#include <cstdint>
#include <optional>

#include "api_error.hpp"
#include "common/result.hpp"
#include "schema.hpp"
#include "sqlite_db.hpp"

namespace content {

// 403 unless the write leaves the record with `user_id` as its owner and, for
// an existing record, it was already that user's. `data` is null for a delete.
// A record that does not exist passes, for the write to answer 404 itself. In a
// collection only owners read, a record that is not `user_id`'s answers that
// same 404 here, before anything the request holds is checked against it.
ApiResult<void> check_owner(Database& db, const Collection& collection, std::optional<std::int64_t> id,
                            const kiosk::Json* data, std::int64_t user_id);

}  // namespace content
