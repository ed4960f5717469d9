#pragma once
// What a REST write may touch before any record or upload is stored: kit-log
// entries are never changed or deleted, and neither side of a relation to a
// collection the REST interface does not write (a place's `users`) is written.
#include <optional>

#include "api_error.hpp"
#include "common/result.hpp"
#include "schema.hpp"

namespace content {

// 403 when the write is refused; `data` is null for a delete.
ApiResult<void> check_write_rules(const Schema& schema, const Collection& collection, bool existing_record,
                                  const kiosk::Json* data);

}  // namespace content
