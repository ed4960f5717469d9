#pragma once
// Reads records as the REST interface answers them: flat fields, relations
// only where populated, uploads as media objects.
#include <optional>

#include "api_error.hpp"
#include "common/result.hpp"
#include "query_plan.hpp"
#include "schema.hpp"
#include "sqlite_db.hpp"

namespace content {

// Whom a read answers: records of a collection that only their owner reads
// (face records) show to that user alone, and to the service key not at all.
// The service's own reads (logins) see everything.
struct Viewer {
  enum class Kind { Service, Key, User } kind = Kind::Service;
  std::int64_t user_id = 0;
  // The condition on the owner column that limits alias's records of c to this viewer; empty when none applies.
  std::string owner_condition(const Collection& c, const std::string& alias, std::vector<SqlValue>& params) const;
};

struct ListPage {
  kiosk::Json data = kiosk::Json::array();
  std::int64_t total = 0;
};

class RecordReader {
 public:
  RecordReader(Database& db, const Schema& schema, Viewer viewer = {}) : db_(db), schema_(schema), viewer_(viewer) {}

  ApiResult<ListPage> list(const Collection& c, const ListPlan& plan);
  // Nothing when the record does not exist.
  ApiResult<std::optional<kiosk::Json>> one(const Collection& c, std::int64_t id, const PopulateTree& tree);
  // Raw stored value of a to-one column (for access checks and tests).
  ApiResult<std::optional<std::int64_t>> exists(const Collection& c, std::int64_t id);

 private:
  struct Loaded {
    kiosk::Json json;
    SqlRow row;
    std::size_t weight = 1;  // records in json: itself and every populated copy inside it
    std::size_t bytes = 0;   // the same in bytes of the answer's JSON text
  };
  kiosk::Json decode(const Collection& c, const SqlRow& row) const;
  ApiResult<void> populate(const Collection& c, std::vector<Loaded*>& records, const PopulateTree& tree);
  struct PopulatedSize {
    std::size_t records = 0, bytes = 0;
  };
  // The related records copied into `records`, counted with what they carry.
  ApiResult<PopulatedSize> populate_field(const Collection& c, const Field& f, std::vector<Loaded*>& records,
                                          const PopulateTree& sub);
  ApiResult<void> fill_counts(const Collection& c, std::vector<Loaded>& records);
  ApiResult<std::vector<Loaded>> load(const Collection& c, const std::string& sql, const std::vector<SqlValue>& params,
                                      std::size_t leading_columns);

  Database& db_;
  const Schema& schema_;
  Viewer viewer_;
  // Rows and bytes read for this reader's answers so far: each row ends up in an answer at least once.
  std::size_t rows_read_ = 0;
  std::size_t bytes_read_ = 0;
};

kiosk::Json sql_to_json(FieldKind kind, const SqlValue& v);
ApiError storage_error(const std::string& message);

}  // namespace content
