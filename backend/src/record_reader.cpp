/*
 * Reads records by SQL and builds their JSON answers, with related records copied in where the
 * populate tree asks for them. list and one call load, which decodes the rows and has fill_counts
 * set the counts; populate then goes through the relations, and populate_field reads each with at
 * most one further load for the whole level and recurses before it copies. Rows must follow the
 * column order of select_list. rows_read_ and bytes_read_ add up over the loads of a reader, while
 * weight and bytes in Loaded bound what the copying multiplies.
 */
#include "record_reader.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "json_input.hpp"
#include "relation_sql.hpp"
#include "request_limits.hpp"

namespace content {
namespace {

std::string placeholders(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += i ? ",?" : "?";
  return out;
}

std::optional<std::int64_t> as_id(const SqlValue& v) {
  if (auto p = std::get_if<std::int64_t>(&v)) return *p;
  return std::nullopt;
}

// Position of a field's value in a row made by select_list.
std::size_t column_index(const Collection& c, const std::string& name) {
  // Id, createdAt and updatedAt take places 0 to 2. Only selected kinds move the index on, so a
  // field with two selected ones before it is at 5. This test, decode and answer_bytes have to
  // agree on which kinds have a column, or values are read from the wrong place.
  std::size_t index = 3;
  for (const auto& f : c.fields) {
    bool selected = Schema::is_stored_scalar(f.kind) || f.kind == FieldKind::ToOne || f.kind == FieldKind::Media ||
                    f.kind == FieldKind::Count;
    if (f.name == name) return index;
    if (selected) ++index;
  }
  return index;
}

// A text as the answer writes it: quoted, with its quotes, backslashes and control characters escaped.
std::size_t quoted_bytes(const std::string& text) {
  std::size_t bytes = 2;
  for (unsigned char ch : text) bytes += ch == '"' || ch == '\\' ? 2 : ch < 0x20 ? 6 : 1;
  return bytes;
}

std::size_t value_bytes(FieldKind kind, const SqlValue& v) {
  if (std::holds_alternative<std::nullptr_t>(v)) return 4;
  if (auto p = std::get_if<std::string>(&v)) return kind == FieldKind::Json ? p->size() : quoted_bytes(*p);
  if (kind == FieldKind::Boolean) return 5;
  // 32 characters hold the longest int64 (20 with its sign) and the shortest round-trip form of a
  // double, so to_chars has room and its error code is not looked at.
  char digits[32];
  const char* end = nullptr;
  if (auto p = std::get_if<std::int64_t>(&v))
    end = std::to_chars(digits, digits + sizeof digits, *p).ptr;
  else
    end = std::to_chars(digits, digits + sizeof digits, std::get<double>(v)).ptr;
  return static_cast<std::size_t>(end - digits);
}

// "name":value, with its comma.
std::size_t member_bytes(const std::string& name, FieldKind kind, const SqlValue& v) {
  // The 4 are two quotes, a colon and a comma: "id":7, is 2 + 4 + 1 = 7 bytes.
  return name.size() + 4 + value_bytes(kind, v);
}

// The bytes a record's own fields take in the answer's JSON text, as decode answers them. A count is
// not read yet: a whole number's few digits.
std::size_t answer_bytes(const Collection& c, const SqlRow& row) {
  std::size_t bytes = 2 + member_bytes("id", FieldKind::Integer, row[0]);
  if (c.name != "files")
    bytes +=
        member_bytes("createdAt", FieldKind::String, row[1]) + member_bytes("updatedAt", FieldKind::String, row[2]);
  std::size_t index = 3;
  for (const auto& f : c.fields) {
    if (f.kind == FieldKind::Count) {
      ++index;
      bytes += f.name.size() + 4 + 20;
      continue;
    }
    if (!Schema::is_stored_scalar(f.kind) && f.kind != FieldKind::ToOne && f.kind != FieldKind::Media) continue;
    const SqlValue& v = row[index++];
    if (f.kind == FieldKind::Secret || f.kind == FieldKind::ToOne || f.kind == FieldKind::Media) continue;
    bytes += member_bytes(f.name, f.kind, v);
  }
  return bytes;
}

std::unexpected<ApiError> too_many_related() {
  return invalid_parameter(
      "populate", "the answer would hold more than " + std::to_string(kMaxPopulatedRecords) + " related records");
}

std::unexpected<ApiError> too_large() {
  return std::unexpected(ApiError{400, "ValidationError",
                                  "The answer would be larger than " + std::to_string(kMaxAnswerBytes) + " bytes"});
}

}  // namespace

std::string Viewer::owner_condition(const Collection& c, const std::string& alias,
                                    std::vector<SqlValue>& params) const {
  if (!c.owner_reads_only || kind == Kind::Service) return {};
  // No row passes for the service key: the condition is a constant false, and no parameter goes
  // with it.
  if (kind == Kind::Key) return "0";
  // The value is appended, so the caller has to put this condition after the placeholders whose
  // values are already in params.
  params.emplace_back(user_id);
  return alias + "." + c.owner_field + "_id = ?";
}

// The cause goes to the service's log only: it can hold SQL text, never meant for a client.
ApiError storage_error(const std::string& message) {
  std::fprintf(stderr, "kiosk-content-service: storage error: %s\n", message.c_str());
  return ApiError{500, "InternalServerError", "Internal Server Error"};
}

kiosk::Json sql_to_json(FieldKind kind, const SqlValue& v) {
  if (std::holds_alternative<std::nullptr_t>(v)) return nullptr;
  switch (kind) {
    case FieldKind::Boolean:
      if (auto p = std::get_if<std::int64_t>(&v)) return *p != 0;
      return nullptr;
    case FieldKind::Json:
      // A value stored before the nesting limit existed, or unreadable, answers null.
      if (auto p = std::get_if<std::string>(&v)) return parse_json_input(*p).value_or(nullptr);
      return nullptr;
    case FieldKind::Decimal:
      if (auto p = std::get_if<double>(&v)) {
        // A whole number reads back as one: 12, not 12.0.
        if (std::trunc(*p) == *p && std::fabs(*p) < 9e15) return static_cast<std::int64_t>(*p);
        return *p;
      }
      if (auto p = std::get_if<std::int64_t>(&v)) return *p;
      return nullptr;
    default:
      if (auto p = std::get_if<std::int64_t>(&v)) return *p;
      if (auto p = std::get_if<double>(&v)) return *p;
      return std::get<std::string>(v);
  }
}

kiosk::Json RecordReader::decode(const Collection& c, const SqlRow& row) const {
  kiosk::Json out = kiosk::Json::object();
  out["id"] = std::get<std::int64_t>(row[0]);
  std::size_t index = 3;
  for (const auto& f : c.fields) {
    bool selected = Schema::is_stored_scalar(f.kind) || f.kind == FieldKind::ToOne || f.kind == FieldKind::Media ||
                    f.kind == FieldKind::Count;
    if (!selected) continue;
    const SqlValue& v = row[index++];
    // The index has already moved past these columns. The foreign keys of to-one and media fields
    // stay in Loaded::row, where populate_field reads them.
    if (f.kind == FieldKind::Secret || f.kind == FieldKind::ToOne || f.kind == FieldKind::Media) continue;
    out[f.name] = sql_to_json(f.kind, v);
  }
  out["createdAt"] = sql_to_json(FieldKind::String, row[1]);
  out["updatedAt"] = sql_to_json(FieldKind::String, row[2]);
  if (c.name == "files") {
    // Uploads answer as media objects: the stored columns plus nothing else.
    out.erase("createdAt");
    out.erase("updatedAt");
    if (out["formats"].is_null()) out["formats"] = kiosk::Json::object();
  }
  return out;
}

ApiResult<std::vector<RecordReader::Loaded>> RecordReader::load(const Collection& c, const std::string& sql,
                                                                const std::vector<SqlValue>& params,
                                                                std::size_t leading) {
  auto stmt = db_.prepare(sql);
  if (!stmt) return std::unexpected(storage_error(stmt.error()));
  stmt->bind_all(params);
  std::vector<Loaded> out;
  for (;;) {
    auto more = stmt->step();
    if (!more) return std::unexpected(storage_error(more.error()));
    if (!*more) break;
    SqlRow row = stmt->row();
    // The extra key columns in front come off for decoding only; the whole row is kept in Loaded,
    // as populate_field still needs the key that says whose record it is.
    SqlRow own(row.begin() + static_cast<long>(leading), row.end());
    const std::size_t bytes = answer_bytes(c, own);
    // Past either limit the read stops here: what a refused answer costs is bounded by the limit itself.
    if (++rows_read_ > kMaxPopulatedRecords + 100) return too_many_related();
    bytes_read_ += bytes;
    if (bytes_read_ > kMaxAnswerBytes) return too_large();
    Loaded loaded{decode(c, own), std::move(row), 1, bytes};
    out.push_back(std::move(loaded));
  }
  if (auto counted = fill_counts(c, out); !counted) return std::unexpected(counted.error());
  return out;
}

// One count per record and count field, however many rows of the read repeat the record.
ApiResult<void> RecordReader::fill_counts(const Collection& c, std::vector<Loaded>& records) {
  if (records.empty()) return {};
  for (const auto& f : c.fields) {
    if (f.kind != FieldKind::Count) continue;
    // Each id starts at 0 and keeps it if the query returns no row for it. Records 3, 7, 3 send
    // the ids [3,7] once, as one JSON text parameter; a single result row (7, 2) then gives them
    // 0, 2, 0.
    std::map<std::int64_t, std::int64_t> counts;
    kiosk::Json ids = kiosk::Json::array();
    for (const auto& r : records) {
      const std::int64_t id = r.json["id"].get<std::int64_t>();
      if (counts.emplace(id, 0).second) ids.push_back(id);
    }
    auto rows = db_.query(count_sql(schema_, c, f), {ids.dump()});
    if (!rows) return std::unexpected(storage_error(rows.error()));
    for (const auto& row : *rows)
      if (auto id = as_id(row[0]), n = as_id(row[1]); id && n) counts[*id] = *n;
    for (auto& r : records) r.json[f.name] = counts[r.json["id"].get<std::int64_t>()];
  }
  return {};
}

ApiResult<ListPage> RecordReader::list(const Collection& c, const ListPlan& plan) {
  ListPage page;
  std::string where = plan.where.sql.empty() ? "" : " WHERE " + plan.where.sql;
  auto count = db_.query("SELECT count(*) FROM " + c.table + " t0" + where, plan.where.params);
  if (!count) return std::unexpected(storage_error(count.error()));
  page.total = std::get<std::int64_t>((*count)[0][0]);
  // A page size of 0 asks for the total alone.
  if (plan.page_size == 0) return page;

  // Values bind in the order of the placeholders: the condition's, then LIMIT, then OFFSET. Page 3
  // of 25 binds 25 and (3 - 1) * 25 = 50; the cast before the product keeps it in 64 bits.
  std::vector<SqlValue> params = plan.where.params;
  params.emplace_back(static_cast<std::int64_t>(plan.page_size));
  params.emplace_back(static_cast<std::int64_t>(plan.page - 1) * plan.page_size);
  auto records = load(c,
                      "SELECT " + select_list(schema_, c, "t0") + " FROM " + c.table + " t0" + where + " ORDER BY " +
                          plan.order_by + " LIMIT ? OFFSET ?",
                      params, 0);
  if (!records) return std::unexpected(records.error());
  // populate changes the records in place through these pointers, so the vector must not be
  // resized until it is done.
  std::vector<Loaded*> pointers;
  for (auto& r : *records) pointers.push_back(&r);
  if (auto ok = populate(c, pointers, plan.populate); !ok) return std::unexpected(ok.error());
  for (auto& r : *records) page.data.push_back(std::move(r.json));
  return page;
}

ApiResult<std::optional<kiosk::Json>> RecordReader::one(const Collection& c, std::int64_t id,
                                                        const PopulateTree& tree) {
  auto records =
      load(c, "SELECT " + select_list(schema_, c, "t0") + " FROM " + c.table + " t0 WHERE t0.id = ?", {id}, 0);
  if (!records) return std::unexpected(records.error());
  if (records->empty()) return std::optional<kiosk::Json>{};
  std::vector<Loaded*> pointers{&records->front()};
  if (auto ok = populate(c, pointers, tree); !ok) return std::unexpected(ok.error());
  return std::optional<kiosk::Json>{std::move(records->front().json)};
}

// Hands back the id it was given when a record has it, and an empty optional when none does.
ApiResult<std::optional<std::int64_t>> RecordReader::exists(const Collection& c, std::int64_t id) {
  auto rows = db_.query("SELECT id FROM " + c.table + " WHERE id = ?", {id});
  if (!rows) return std::unexpected(storage_error(rows.error()));
  if (rows->empty()) return std::optional<std::int64_t>{};
  return std::optional<std::int64_t>{id};
}

// Every level of the answer ends up in it at least once, so a level past the
// limit is refused before its copies are made.
ApiResult<void> RecordReader::populate(const Collection& c, std::vector<Loaded*>& records, const PopulateTree& tree) {
  if (records.empty()) return {};
  std::size_t copied = 0, bytes = 0;
  for (const auto& f : c.fields) {
    if (!Schema::is_relation(f.kind)) continue;
    const PopulateTree* sub = tree.child(f.name);
    if (!sub && !tree.all) continue;  // an unknown populate name is simply never looked up
    // A relation taken by "*" alone gets an empty subtree, so "*" reaches one level down and no
    // further; a relation also named in the tree keeps its own subtree.
    static const PopulateTree none;
    auto added = populate_field(c, f, records, sub ? *sub : none);
    if (!added) return std::unexpected(added.error());
    copied += added->records;
    bytes += added->bytes;
    if (copied > kMaxPopulatedRecords) return too_many_related();
    if (bytes > kMaxAnswerBytes) return too_large();
  }
  return {};
}

ApiResult<RecordReader::PopulatedSize> RecordReader::populate_field(const Collection& c, const Field& f,
                                                                    std::vector<Loaded*>& records,
                                                                    const PopulateTree& sub) {
  const Collection* target = schema_.find(f.target);
  // keys holds the values to bind, each once, and by_key leads from such a value back to the
  // records waiting for it. If records 1 and 2 both point to 9, keys is {9} and by_key is {9: [1,
  // 2]}, so one row read serves both.
  std::vector<SqlValue> keys;
  std::map<std::int64_t, std::vector<Loaded*>> by_key;
  bool to_one = f.kind == FieldKind::ToOne || f.kind == FieldKind::Media;
  std::size_t fk_index = to_one ? column_index(c, f.name) : 0;
  for (Loaded* r : records) {
    std::optional<std::int64_t> key = as_id(r->row[to_one ? fk_index : 0]);
    bool single = to_one || (f.kind == FieldKind::Inverse && f.single);
    // Set before any lookup, so a record with a null key or nothing related still answers null or
    // [].
    r->json[f.name] = single ? kiosk::Json(nullptr) : kiosk::Json::array();
    if (!key) continue;
    if (!by_key.contains(*key)) keys.emplace_back(*key);
    by_key[*key].push_back(r);
  }
  if (keys.empty()) return PopulatedSize{};

  std::string columns = select_list(schema_, *target, "t");
  // May add the viewer's id to keys, so the IN lists below take their length from by_key: with
  // keys {4, 9} and a user, three values bind to (?,?) and the owner condition after it.
  std::string only_viewers = viewer_.owner_condition(*target, "t", keys);
  if (!only_viewers.empty()) only_viewers = " AND " + only_viewers;
  std::string sql;
  std::size_t leading = 1;
  // Each statement selects first the key that by_key is looked up with, one column ahead of the
  // usual layout, which is why leading is 1.
  switch (f.kind) {
    case FieldKind::ToOne:
    case FieldKind::Media:
      sql = "SELECT t.id AS owner_key, " + columns + " FROM " + target->table + " t WHERE t.id IN (" +
            placeholders(by_key.size()) + ")" + only_viewers;
      break;
    case FieldKind::ToMany: {
      auto link = Schema::link_table(c, f);
      sql = "SELECT l.owner_id, " + columns + " FROM " + target->table + " t JOIN " + link +
            " l ON l.target_id = t.id WHERE l.owner_id IN (" + placeholders(by_key.size()) + ")" + only_viewers +
            " ORDER BY l.pos";
      break;
    }
    case FieldKind::Inverse: {
      // The relation is stored by the target's field, so either the link table is read from its
      // other end or the target's own foreign key column is matched.
      const Field* owning = schema_.owning_side(f);
      if (owning->kind == FieldKind::ToMany) {
        auto link = Schema::link_table(*target, *owning);
        sql = "SELECT l.target_id, " + columns + " FROM " + target->table + " t JOIN " + link +
              " l ON l.owner_id = t.id WHERE l.target_id IN (" + placeholders(by_key.size()) + ")" + only_viewers +
              " ORDER BY l.pos";
      } else {
        // For a single inverse the highest id comes first, and the copy step below keeps just the
        // first row for each owner.
        sql = "SELECT t." + owning->name + "_id, " + columns + " FROM " + target->table + " t WHERE t." + owning->name +
              "_id IN (" + placeholders(by_key.size()) + ")" + only_viewers + " ORDER BY t.id" +
              (f.single ? " DESC" : "");
      }
      break;
    }
    default:
      return PopulatedSize{};
  }
  auto related = load(*target, sql, keys, leading);
  if (!related) return std::unexpected(related.error());
  // Strip the owner column so the nested level sees its own row layout.
  std::vector<std::int64_t> owners;
  // owners[i] stays the key of related[i] once it is gone from the row.
  for (auto& r : *related) {
    owners.push_back(std::get<std::int64_t>(r.row[0]));
    r.row.erase(r.row.begin());
  }
  std::vector<Loaded*> pointers;
  for (auto& r : *related) pointers.push_back(&r);
  // Nested relations go in before the copies, because a copy takes the JSON as it stands then and
  // gets no later change. It also fills each row read once, however many owners share it.
  if (auto ok = populate(*target, pointers, sub); !ok) return std::unexpected(ok.error());

  // Which copies are made, counted before any is: one related record can go to many owners.
  bool single = to_one || (f.kind == FieldKind::Inverse && f.single);
  std::vector<std::pair<Loaded*, const Loaded*>> copies;
  std::set<const Loaded*> filled;
  std::size_t weight = 0, bytes = 0;
  // Each owner's "field":[...] or "field":null around its copies.
  for (Loaded* owner : records) {
    // The 8 are quotes, colon and comma (4) and null (4); an empty [] takes less.
    owner->bytes += f.name.size() + 8;
    bytes += f.name.size() + 8;
  }
  for (std::size_t i = 0; i < related->size(); ++i) {
    for (Loaded* owner : by_key[owners[i]]) {
      if (single && !filled.insert(owner).second) continue;
      copies.emplace_back(owner, &(*related)[i]);
      // A related record's weight includes what is nested in it: one with 3 records inside weighs
      // 4 and, going to 50 owners, adds 200.
      weight += (*related)[i].weight;
      bytes += (*related)[i].bytes;
      if (weight > kMaxPopulatedRecords) return too_many_related();
    }
  }
  if (bytes > kMaxAnswerBytes) return too_large();
  for (auto [owner, copy] : copies) {
    if (single)
      owner->json[f.name] = copy->json;
    else
      owner->json[f.name].push_back(copy->json);
    // The owner now weighs what it carries, so the level above, where the owner is itself the
    // related record, counts the nested records again for each copy it makes.
    owner->weight += copy->weight;
    owner->bytes += copy->bytes;
  }
  return PopulatedSize{weight, bytes};
}

}  // namespace content
