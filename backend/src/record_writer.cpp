/*
 * Turns JSON into rows of the schema's tables, and keeps the links between records in step when
 * one is saved or deleted. A save first sorts the input into plain columns, link lists and ids to
 * look up, without touching the database. Then, in one transaction, it checks those ids, inserts
 * uploaded files, writes the record's row, replaces its links and queues the files it let go. The
 * order matters: file rows must exist before the record can name them, and the record needs its id
 * before links can. A delete runs the same bookkeeping backwards, emptying whatever pointed at the
 * record.
 */
#include "record_writer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_set>

#include "datetime.hpp"
#include "json_input.hpp"
#include "kit_log_names.hpp"
#include "media_sweep.hpp"
#include "record_reader.hpp"
#include "request_limits.hpp"

namespace content {
namespace {

std::unexpected<ApiError> wrong_type(const std::string& field, const std::string& type) {
  return api_fail(400, "ValidationError", field + " must be " + type);
}

// The whole text must be the number: "12" gives 12, while "12abc", " 12", "+12" and "" give
// nothing, and so does a value beyond 64 bits. from_chars stops quietly at the first character it
// can't use, so the end pointer has to be compared as well as the error code.
std::optional<std::int64_t> text_int(const std::string& s) {
  std::int64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

// Same whole-text rule as text_int. from_chars also reads "inf" and "nan" as numbers, so the
// finite check is what keeps them out of a decimal column.
std::optional<double> text_double(const std::string& s) {
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

bool exact_numbers(const kiosk::Json& v, std::size_t count) {
  if (!v.is_array() || v.size() != count) return false;
  return std::all_of(v.begin(), v.end(),
                     [](const kiosk::Json& n) { return n.is_number() && std::isfinite(n.get<double>()); });
}

// Converts one JSON value to what its column stores, or to a 400 that names the field. Null is
// accepted before the kind is looked at, so it empties a field of any kind, and callers can pass
// it for a value they don't have.
ApiResult<SqlValue> scalar_value(const Field& f, const kiosk::Json& v) {
  if (v.is_null()) return SqlValue(nullptr);
  switch (f.kind) {
    case FieldKind::String:
    case FieldKind::Secret:
      if (!v.is_string()) return wrong_type(f.name, "a text");
      // Every read, sort and filter of the field carries its whole text.
      if (f.kind == FieldKind::String && v.get_ref<const std::string&>().size() > kMaxTextBytes)
        return api_fail(400, "ValidationError", f.name + " is longer than " + std::to_string(kMaxTextBytes) + " bytes");
      return SqlValue(v.get<std::string>());
    case FieldKind::Integer:
      if (v.is_number_integer()) return SqlValue(v.get<std::int64_t>());
      if (v.is_number_float() && std::trunc(v.get<double>()) == v.get<double>())
        return SqlValue(static_cast<std::int64_t>(v.get<double>()));
      if (v.is_string())
        if (auto i = text_int(v.get<std::string>())) return SqlValue(*i);
      return wrong_type(f.name, "a whole number");
    case FieldKind::Decimal:
      if (v.is_number() && !v.is_boolean()) return SqlValue(v.get<double>());
      if (v.is_string())
        if (auto d = text_double(v.get<std::string>())) return SqlValue(*d);
      return wrong_type(f.name, "a number");
    case FieldKind::Boolean:
      // Stored as the integers 1 and 0. Of texts, just the exact words "true" and "false" pass:
      // "True", "1" and the number 1 are refused.
      if (v.is_boolean()) return SqlValue(std::int64_t{v.get<bool>() ? 1 : 0});
      if (v.is_string() && (v == "true" || v == "false")) return SqlValue(std::int64_t{v == "true" ? 1 : 0});
      return wrong_type(f.name, "true or false");
    case FieldKind::DateTime:
      // The instant is parsed and written out again, so the column holds the same text form as the
      // stamps save() makes itself, not the caller's spelling of it.
      if (v.is_string())
        if (auto ms = parse_instant(v.get<std::string>())) return SqlValue(format_instant(*ms));
      return wrong_type(f.name, "an ISO 8601 date-time");
    case FieldKind::Json: {
      // A count of 0 means the field has no fixed shape; with 3, a list of exactly three finite
      // numbers is required, and [1, 2] or [1, 2, "3"] is refused.
      if (f.numbers && !exact_numbers(v, f.numbers))
        return wrong_type(f.name, std::to_string(f.numbers) + " finite numbers");
      // A field's own depth limit wins, and 0 falls back to the general one. Depth is checked
      // before the value is dumped to text, size after it, because the byte limit applies to the
      // text as stored.
      if (const int most = f.depth ? f.depth : kMaxJsonFieldDepth; json_depth(v) > most)
        return too_deep_json(f.name, most);
      std::string text = v.dump();
      if (text.size() > kMaxJsonFieldBytes)
        return api_fail(400, "ValidationError",
                        f.name + " is longer than " + std::to_string(kMaxJsonFieldBytes) + " bytes");
      return SqlValue(std::move(text));
    }
    default:
      return wrong_type(f.name, "writable");
  }
}

// A to-many change put aside until the record's row is written, since a new record has no id to
// link before that. The field pointer refers into the collection given to save(), which must
// outlive it.
struct LinkWrite {
  const Field* field;
  std::vector<std::int64_t> ids;
};

}  // namespace

RecordWriter::RecordWriter(Database& db, const Schema& schema) : RecordWriter(db, schema, now_millis() / 1000) {}

// Whole floats count as ids, so 3.0 gives 3 and 3.5 gives nothing. The 9e15 bound stays under
// 2^53, below which a double holds each whole number exactly; past it the id could silently become
// a neighbouring one. An object is followed through its "id" key by calling this again.
std::optional<std::int64_t> relation_id(const kiosk::Json& v) {
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_float()) {
    double d = v.get<double>();
    if (std::trunc(d) == d && std::fabs(d) < 9e15) return static_cast<std::int64_t>(d);
    return std::nullopt;
  }
  if (v.is_string()) return text_int(v.get<std::string>());
  if (v.is_object() && v.contains("id")) return relation_id(v["id"]);
  return std::nullopt;
}

ApiResult<std::int64_t> RecordWriter::save(const Collection& c, std::optional<std::int64_t> id, const kiosk::Json& data,
                                           const std::vector<StoredUpload>& uploads, WriteOptions options) {
  // Everything up to the transaction works on the input alone, so a value of the wrong type is
  // answered before a row is read or written.
  if (!data.is_object()) return api_fail(400, "ValidationError", "data must be an object");
  std::vector<std::pair<std::string, SqlValue>> columns;
  std::vector<LinkWrite> links;
  std::vector<std::pair<const Field*, std::int64_t>> references;  // to check for existence

  for (const auto& [key, value] : data.items()) {
    if (key == "id" || key == "createdAt" || key == "updatedAt") {
      // Untrusted callers get these keys dropped, not refused, so a record that was read can be
      // sent back whole.
      if (!options.trusted) continue;
      if (key == "id") {
        auto given = relation_id(value);
        if (!given) return wrong_type("id", "a whole number");
        columns.emplace_back("id", *given);
      } else {
        Field stamp{key, FieldKind::DateTime};
        auto v = scalar_value(stamp, value);
        if (!v) return std::unexpected(v.error());
        columns.emplace_back(key, *v);
      }
      continue;
    }
    const Field* f = c.field(key);
    if (!f || f->kind == FieldKind::Count || (f->kind == FieldKind::Secret && !options.trusted)) continue;
    // An inverse relation marked single is not written from this side; its key is skipped without
    // an error.
    if (f->kind == FieldKind::Inverse && f->single) continue;
    if (Schema::is_stored_scalar(f->kind)) {
      auto v = scalar_value(*f, value);
      if (!v) return std::unexpected(v.error());
      columns.emplace_back(f->name, std::move(*v));
    } else if (f->kind == FieldKind::ToOne || f->kind == FieldKind::Media) {
      // Null clears the relation, and there is no id to look up for it. A to-one or media relation
      // lives in the record's own row, in a column named after the field plus "_id".
      if (value.is_null()) {
        columns.emplace_back(f->name + "_id", nullptr);
        continue;
      }
      auto rid = relation_id(value);
      if (!rid) return wrong_type(f->name, "the id of a related record");
      columns.emplace_back(f->name + "_id", *rid);
      references.emplace_back(f, *rid);
    } else {  // to-many, either side
      // Null and [] both leave an empty list that is still queued, which removes the links the
      // record has. A key that is left out queues nothing, so those links stay.
      LinkWrite write{f, {}};
      if (!value.is_null()) {
        if (!value.is_array()) return wrong_type(f->name, "a list of ids");
        // A relation holds each record once, at its first place in the list: repeats add no link.
        std::unordered_set<std::int64_t> named;
        for (const auto& item : value) {
          auto rid = relation_id(item);
          if (!rid) return wrong_type(f->name, "a list of ids");
          if (!named.insert(*rid).second) continue;
          write.ids.push_back(*rid);
          references.emplace_back(f, *rid);
        }
      }
      links.push_back(std::move(write));
    }
  }
  // Limits the collection's JSON fields as a sum, on top of each field's own limit: with a limit
  // of 100 bytes, texts of 60 and 50 are refused at 110. Fields set to null add nothing.
  if (c.most_json_bytes) {
    std::size_t bytes = 0;
    std::string names;
    for (const auto& f : c.fields) {
      if (f.kind != FieldKind::Json) continue;
      names += (names.empty() ? "" : " and ") + f.name;
      for (const auto& [name, v] : columns)
        if (name == f.name)
          if (const auto* text = std::get_if<std::string>(&v)) bytes += text->size();
    }
    if (bytes > c.most_json_bytes)
      return api_fail(400, "ValidationError",
                      names + " are longer than " + std::to_string(c.most_json_bytes) + " bytes together");
  }
  for (const auto& upload : uploads) {
    const Field* f = c.field(upload.field);
    if (!f || f->kind != FieldKind::Media)
      return api_fail(400, "ValidationError", "Invalid file field " + upload.field);
  }

  // The lookups share the transaction with the writes that rely on them. Commit is the last step,
  // and each failure below returns before reaching it.
  Transaction tx(db_);
  for (const auto& [field, rid] : references) {
    const Collection* target = schema_.find(field->target);
    auto rows = db_.query("SELECT 1 FROM " + target->table + " WHERE id = ?", {rid});
    if (!rows) return std::unexpected(storage_error(rows.error()));
    bool missing = rows->empty();
    // Existing is not enough for a file: claimable() also decides whether this record may name it.
    if (!missing && field->kind == FieldKind::Media) {
      auto claimed = claimable(rid, c, id);
      if (!claimed) return std::unexpected(claimed.error());
      missing = !*claimed;  // answered as a missing file: neither its address nor its existence leaks
    }
    if (missing)
      return api_fail(400, "ValidationError",
                      field->name + " refers to a missing " + field->target + " record " + std::to_string(rid));
  }
  const Collection* files = schema_.find("files");
  for (const auto& upload : uploads) {
    std::string now = format_instant(now_millis());
    std::vector<SqlValue> values{now, now};
    std::string names = "createdAt, updatedAt", marks = "?, ?";
    // Names, marks and values grow together, one entry per field, so each value meets its own
    // column. A key the upload lacks is stored as NULL.
    for (const auto& f : files->fields) {
      const kiosk::Json& v = upload.file.contains(f.name) ? upload.file[f.name] : kiosk::Json(nullptr);
      auto converted = scalar_value(f, v);
      if (!converted) return std::unexpected(converted.error());
      names += ", " + f.name;
      marks += ", ?";
      values.push_back(*converted);
    }
    if (auto ok = db_.run("INSERT INTO files (" + names + ") VALUES (" + marks + ")", values); !ok)
      return std::unexpected(storage_error(ok.error()));
    // The id must be read before another insert replaces it. Added to the columns here, it is
    // written with the record's row below; it skips claimable(), which would refuse a file no
    // record holds yet.
    columns.emplace_back(upload.field + "_id", db_.last_insert_id());
  }

  std::string now = format_instant(now_millis());
  std::int64_t record_id = 0;
  std::vector<std::int64_t> let_go;  // files this update replaces
  if (!id) {
    bool has_created = false, has_updated = false;
    for (auto& [name, _] : columns) {
      has_created = has_created || name == "createdAt";
      has_updated = has_updated || name == "updatedAt";
    }
    for (const auto& f : c.fields) {
      // Defaults apply on create alone, and just to fields the input left out: an explicit null is
      // already among the columns and stays null.
      if (!f.default_number) continue;
      bool given = false;
      for (auto& [name, _] : columns) given = given || name == f.name;
      if (!given) columns.emplace_back(f.name, *f.default_number);
    }
    if (!has_created) columns.emplace_back("createdAt", now);
    if (!has_updated) {
      // A new record's two stamps agree. If a trusted caller gave createdAt but no updatedAt, the
      // given time is copied, not the current one.
      SqlValue stamp = now;
      for (auto& [name, v] : columns)
        if (name == "createdAt") stamp = v;
      columns.emplace_back("updatedAt", stamp);
    }
    std::string names, marks;
    std::vector<SqlValue> values;
    for (auto& [name, v] : columns) {
      names += (names.empty() ? "" : ", ") + name;
      marks += marks.empty() ? "?" : ", ?";
      values.push_back(v);
    }
    if (auto ok = db_.run("INSERT INTO " + c.table + " (" + names + ") VALUES (" + marks + ")", values); !ok)
      return std::unexpected(storage_error(ok.error()));
    record_id = db_.last_insert_id();
  } else {
    record_id = *id;
    // An UPDATE that matches no row is not an error in SQL, so a missing record has to be looked
    // for to be answered 404.
    auto found = db_.query("SELECT 1 FROM " + c.table + " WHERE id = ?", {record_id});
    if (!found) return std::unexpected(storage_error(found.error()));
    if (found->empty()) return api_fail(404, "NotFoundError", "Not Found");
    // Has to run before the UPDATE, which overwrites the file ids it reads.
    auto held = media_held(c, record_id, &columns);
    if (!held) return std::unexpected(held.error());
    let_go = std::move(*held);
    // Every update is stamped, an empty one too (an event-only save of a kit): the lists sort by updatedAt.
    bool stamped = false;
    for (auto& [name, _] : columns) stamped = stamped || name == "updatedAt";
    if (!stamped) columns.emplace_back("updatedAt", now);
    std::string sets;
    std::vector<SqlValue> values;
    for (auto& [name, v] : columns) {
      // An update never changes a record's id, even if a trusted caller's data holds one.
      if (name == "id") continue;
      sets += (sets.empty() ? "" : ", ") + name + " = ?";
      values.push_back(v);
    }
    values.emplace_back(record_id);
    if (auto ok = db_.run("UPDATE " + c.table + " SET " + sets + " WHERE id = ?", values); !ok)
      return std::unexpected(storage_error(ok.error()));
  }

  // A list replaces the links the record had: the old ones are cleared first, then the given ones
  // are written.
  for (const auto& link : links) {
    const Field& f = *link.field;
    std::string clear, insert;
    bool owner_side = f.kind == FieldKind::ToMany;
    const Field* owning = owner_side ? &f : schema_.owning_side(f);
    const Collection* target = schema_.find(f.target);
    if (owner_side || owning->kind == FieldKind::ToMany) {
      // Both sides of a many-to-many relation share one table, belonging to the side that declares
      // it. Saving from the declaring side, the record is owner_id; from the inverse side it is
      // target_id, and the columns swap roles.
      std::string table = owner_side ? Schema::link_table(c, f) : Schema::link_table(*target, *owning);
      std::string mine = owner_side ? "owner_id" : "target_id";
      std::string theirs = owner_side ? "target_id" : "owner_id";
      if (auto ok = db_.run("DELETE FROM " + table + " WHERE " + mine + " = ?", {record_id}); !ok)
        return std::unexpected(storage_error(ok.error()));
      for (auto other : link.ids)
        if (auto ok =
                db_.run("INSERT INTO " + table + " (" + mine + ", " + theirs + ") VALUES (?, ?)", {record_id, other});
            !ok)
          return std::unexpected(storage_error(ok.error()));
    } else {  // the other side holds a to-one column
      // For record 7 with [3, 5], the rows pointing at 7 are emptied, then rows 3 and 5 are set to
      // 7. If row 3 pointed at 9 it moves to 7, as one column holds one id.
      std::string column = owning->name + "_id";
      if (auto ok =
              db_.run("UPDATE " + target->table + " SET " + column + " = NULL WHERE " + column + " = ?", {record_id});
          !ok)
        return std::unexpected(storage_error(ok.error()));
      for (auto other : link.ids)
        if (auto ok = db_.run("UPDATE " + target->table + " SET " + column + " = ? WHERE id = ?", {record_id, other});
            !ok)
          return std::unexpected(storage_error(ok.error()));
    }
  }
  // Runs inside the transaction, so if noting the names fails, the entry is not committed either.
  if (c.append_only)
    for (const auto& [name, v] : columns)
      if (const Field* f = c.field(name); f && f->kind == FieldKind::Json)
        if (const auto* text = std::get_if<std::string>(&v))
          if (auto noted = note_logged_names(db_, *text); !noted) return std::unexpected(storage_error(noted.error()));
  if (auto queued = note_released(db_, let_go, clock_second_); !queued) return std::unexpected(queued.error());
  if (auto ok = tx.commit(); !ok) return std::unexpected(storage_error(ok.error()));
  return record_id;
}

// A file is named by id only as another record's: a file no record holds (a deleted face record's
// photo among them) is claimed by none, and one a face record holds is that record's alone, or the
// record naming it would hand out its address.
ApiResult<bool> RecordWriter::claimable(std::int64_t file_id, const Collection& c, std::optional<std::int64_t> id) {
  bool held = false;
  for (const auto& other : schema_.collections()) {
    for (const auto& f : other.fields) {
      if (f.kind != FieldKind::Media) continue;
      auto rows = db_.query("SELECT id FROM " + other.table + " WHERE " + f.name + "_id = ?", {file_id});
      if (!rows) return std::unexpected(storage_error(rows.error()));
      held = held || !rows->empty();
      if (!other.owner_reads_only) continue;
      // Collections are compared by address, so c must be the schema's own object, not a copy. A
      // create has no id yet and can't claim a file held in such a collection.
      for (const auto& row : *rows)
        if (&other != &c || !id || std::get<std::int64_t>(row[0]) != *id) return false;
    }
  }
  return held;
}

ApiResult<void> RecordWriter::remove(const Collection& c, std::int64_t id) {
  Transaction tx(db_);
  // Read while the row still exists; with nothing replacing them, all its files count as let go.
  auto held = media_held(c, id, nullptr);
  if (!held) return std::unexpected(held.error());
  if (auto ok = db_.run("DELETE FROM " + c.table + " WHERE id = ?", {id}); !ok)
    return std::unexpected(storage_error(ok.error()));
  // Records that pointed here stay, with the relation emptied.
  for (const auto& other : schema_.collections()) {
    for (const auto& f : other.fields) {
      if ((f.kind == FieldKind::ToOne || f.kind == FieldKind::Media) && f.target == c.name) {
        if (auto ok =
                db_.run("UPDATE " + other.table + " SET " + f.name + "_id = NULL WHERE " + f.name + "_id = ?", {id});
            !ok)
          return std::unexpected(storage_error(ok.error()));
      }
      if (f.kind != FieldKind::ToMany) continue;
      auto link = Schema::link_table(other, f);
      // Two separate checks, because a collection related to itself can hold the record on either
      // side of the same link table.
      if (other.name == c.name)
        if (auto ok = db_.run("DELETE FROM " + link + " WHERE owner_id = ?", {id}); !ok)
          return std::unexpected(storage_error(ok.error()));
      if (f.target == c.name)
        if (auto ok = db_.run("DELETE FROM " + link + " WHERE target_id = ?", {id}); !ok)
          return std::unexpected(storage_error(ok.error()));
    }
  }
  if (auto queued = note_released(db_, *held, clock_second_); !queued) return std::unexpected(queued.error());
  if (auto ok = tx.commit(); !ok) return std::unexpected(storage_error(ok.error()));
  return {};
}

ApiResult<std::vector<std::int64_t>> RecordWriter::media_held(
    const Collection& c, std::int64_t id, const std::vector<std::pair<std::string, SqlValue>>* replacing) {
  std::vector<std::int64_t> out;
  for (const auto& f : c.fields) {
    if (f.kind != FieldKind::Media) continue;
    const std::string column = f.name + "_id";
    const SqlValue* next = nullptr;
    if (replacing) {
      for (const auto& [name, v] : *replacing)
        if (name == column) next = &v;
      if (!next) continue;  // not written: kept
    }
    auto rows = db_.query("SELECT " + column + " FROM " + c.table + " WHERE id = ?", {id});
    if (!rows) return std::unexpected(storage_error(rows.error()));
    if (rows->empty()) continue;
    // If the row holds file 5, writing 5 again releases nothing, while writing 8 or null releases
    // 5. An empty column has nothing to release.
    const auto* now = std::get_if<std::int64_t>(&(*rows)[0][0]);
    const auto* then = next ? std::get_if<std::int64_t>(next) : nullptr;
    if (now && (!then || *then != *now)) out.push_back(*now);
  }
  return out;
}

}  // namespace content
