#pragma once
// Which uploaded files are still used, and taking out those that are not. A
// file is in use while a record's media field holds it, or while a kit-log
// entry's changes name it: the kit's history shows the photo an edit replaced,
// and entries are kept for good. A file a write takes out of its record waits
// in the released_files table, written with that write, so that a stop does not
// keep it for good.
#include <cstdint>
#include <vector>

#include "api_error.hpp"
#include "common/result.hpp"
#include "media_store.hpp"
#include "schema.hpp"
#include "sqlite_db.hpp"

namespace content {

inline constexpr const char* kReleasedFilesTable = "released_files";

// Files a write took out of its record, at `second` of the service's clock (in the write's transaction).
ApiResult<void> note_released(Database& db, const std::vector<std::int64_t>& file_ids, std::int64_t second);
// Queues, as released at `second`, each file that nothing uses and that is not queued yet: a file
// left unused before releases were kept (their list was in memory). Answers how many.
ApiResult<std::int64_t> queue_unused_files(Database& db, const Schema& schema, std::int64_t second);
// Takes each file released at or before `released_by` off the queue, and in the same transaction
// drops the rows of those that nothing uses and removes them with their formats from `media`;
// answers how many went. One still used stays (a record holds it again: its next release queues it
// again; a kit-log entry names it: kept for good).
ApiResult<std::size_t> sweep_released(Database& db, const Schema& schema, MediaStore& media, std::int64_t released_by);

}  // namespace content
