#pragma once
// The names kit-log entries' data hold, kept in an indexed table as entries are
// written, so that asking whether any entry names a file reads the index
// instead of every entry. A stored file's hash is 24 lowercase hex digits; an
// entry names the file when its text holds the hash anywhere, and every place
// it can do so lies inside a run of hex digits at least that long: each such
// run, whole, is what the table keeps.
#include <string>
#include <string_view>
#include <vector>

#include "api_error.hpp"
#include "common/result.hpp"
#include "schema.hpp"
#include "sqlite_db.hpp"

namespace content {

inline constexpr const char* kKitLogNamesTable = "kit_log_names";
// The shortest run kept: a stored file's hash.
inline constexpr std::size_t kShortestLoggedName = 24;

// The runs of lowercase hex digits in text of at least kShortestLoggedName, each whole.
std::vector<std::string_view> hex_runs(std::string_view text);
// Keeps the runs of an entry's stored JSON text (in the caller's transaction).
kiosk::Result<void> note_logged_names(Database& db, std::string_view text);
// Whether an entry of an append-only collection holds `hash` in a JSON field.
ApiResult<bool> logged_anywhere(Database& db, const Schema& schema, const std::string& hash);
// The same answer from a search of every entry's text: what each check read before the table was
// kept, and still reads for a hash of another shape.
ApiResult<bool> searched_anywhere(Database& db, const Schema& schema, const std::string& hash);
// Fills the table from every stored entry (a file from before the table was kept).
kiosk::Result<void> note_stored_entries(Database& db, const Schema& schema);

}  // namespace content
