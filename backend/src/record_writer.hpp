#pragma once
// Creates, updates and deletes records, each in one transaction. Values are
// checked against the field types first; keys the collection lacks, and the
// fields the service sets itself, are ignored.
#include <optional>
#include <string>
#include <vector>

#include "api_error.hpp"
#include "common/result.hpp"
#include "schema.hpp"
#include "sqlite_db.hpp"

namespace content {

// A related record named as 3, "3" or {"id": 3}; nothing for anything else.
std::optional<std::int64_t> relation_id(const kiosk::Json& value);

// An uploaded file already written to the media directory.
struct StoredUpload {
  std::string field;
  kiosk::Json file;  // name, hash, ext, mime, width, height, size, url, formats
};

struct WriteOptions {
  bool trusted = false;  // seeding: keeps given ids, timestamps and secrets
};

class RecordWriter {
 public:
  // `clock_second`: the service's clock, which a file taken out of a record is released at.
  RecordWriter(Database& db, const Schema& schema, std::int64_t clock_second)
      : db_(db), schema_(schema), clock_second_(clock_second) {}
  RecordWriter(Database& db, const Schema& schema);

  // Returns the id of the created or updated record. Update of a missing id: 404.
  ApiResult<std::int64_t> save(const Collection& c, std::optional<std::int64_t> id, const kiosk::Json& data,
                               const std::vector<StoredUpload>& uploads, WriteOptions options = {});
  // Uploaded files a write takes out of a record's media field (a replaced photo, a deleted
  // record's) are queued for the sweep in its transaction: others may still use them.
  ApiResult<void> remove(const Collection& c, std::int64_t id);

 private:
  ApiResult<bool> claimable(std::int64_t file_id, const Collection& c, std::optional<std::int64_t> id);
  // The files the record's media fields hold now and would no longer hold: all of them, or
  // those that `replacing` (the update's columns) sets to something else.
  ApiResult<std::vector<std::int64_t>> media_held(const Collection& c, std::int64_t id,
                                                  const std::vector<std::pair<std::string, SqlValue>>* replacing);

  Database& db_;
  const Schema& schema_;
  const std::int64_t clock_second_;
};

}  // namespace content
