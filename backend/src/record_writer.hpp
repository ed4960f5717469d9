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
  RecordWriter(Database& db, const Schema& schema) : db_(db), schema_(schema) {}

  // Returns the id of the created or updated record. Update of a missing id: 404.
  ApiResult<std::int64_t> save(const Collection& c, std::optional<std::int64_t> id, const kiosk::Json& data,
                               const std::vector<StoredUpload>& uploads, WriteOptions options = {});
  ApiResult<void> remove(const Collection& c, std::int64_t id);

 private:
  ApiResult<bool> held_by_face(std::int64_t file_id, const Collection& c, std::optional<std::int64_t> id);

  Database& db_;
  const Schema& schema_;
};

}  // namespace content
