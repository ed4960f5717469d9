#pragma once
// Which uploaded files are still used, and taking out those that are not. A
// file is in use while a record's media field holds it, or while a kit-log
// entry's changes name it: the kit's history shows the photo an edit replaced,
// and entries are kept for good.
#include <cstdint>
#include <vector>

#include "api_error.hpp"
#include "common/result.hpp"
#include "schema.hpp"
#include "sqlite_db.hpp"

namespace content {

// Drops the files rows of those given that nothing uses, in one transaction; answers their
// url and formats, for the caller to remove from the media directory.
ApiResult<std::vector<kiosk::Json>> drop_unused_files(Database& db, const Schema& schema,
                                                      const std::vector<std::int64_t>& file_ids);

}  // namespace content
