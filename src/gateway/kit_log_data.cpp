/*
 * Builds the pieces of a kit-log entry from JSON values alone, without any request. populate_query
 * shapes the record read, record_data_of and filter_to_body_keys cut its reply down, diff_records
 * reduces two states to their differences, and kit_log_entry wraps these as the post body.
 */
#include "gateway/kit_log_data.hpp"

#include <algorithm>
#include <vector>

#include "gateway/json_compare.hpp"

namespace kiosk {
namespace {

bool present(const std::optional<Json>& side) {
  return side && !side->is_null();
}

std::optional<Json> unless_empty(Json map) {
  if (map.empty()) return std::nullopt;
  return map;
}

}  // namespace

std::optional<std::string> populate_query(const FetchDataAsyncInput& input) {
  if (!input.body || !input.body->is_object() || input.body->empty()) return std::nullopt;
  std::vector<std::string> keys;
  for (const auto& [key, value] : input.body->items()) keys.push_back(key);
  // Sorting makes the query independent of the body's key order: keys photo and items give
  // "populate=items,photo".
  std::ranges::sort(keys);
  std::string query = "populate=";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i) query += ',';
    query += keys[i];
  }
  return query;
}

Json filter_to_body_keys(const Json& record, const Json& body) {
  if (!record.is_object() || !body.is_object()) return record;
  Json kept = Json::object();
  for (const auto& [key, value] : record.items()) {
    if (body.contains(key)) kept[key] = value;
  }
  return kept;
}

// Old {a:1, b:2} and new {a:1, b:3, c:4} give old_data {b:2} and new_data {b:3, c:4}. With one
// side present its whole object is kept. If both are present and either is not an object, nothing
// is recorded; a side left without fields comes back absent, not as {}.
RecordChanges diff_records(const std::optional<Json>& old_side, const std::optional<Json>& new_side) {
  Json old_map = Json::object();
  Json new_map = Json::object();
  const bool has_old = present(old_side);
  const bool has_new = present(new_side);
  if (has_new && !has_old) {
    if (new_side->is_object()) new_map = *new_side;
  } else if (has_old && !has_new) {
    if (old_side->is_object()) old_map = *old_side;
  } else if (has_old && has_new && old_side->is_object() && new_side->is_object()) {
    const auto record_change = [&](const std::string& key) {
      const auto before = old_side->find(key);
      const auto after = new_side->find(key);
      const bool had = before != old_side->end();
      const bool has = after != new_side->end();
      if (had && has && json_equal(*before, *after)) return;
      if (had) old_map[key] = *before;
      if (has) new_map[key] = *after;
    };
    for (const auto& [key, value] : old_side->items()) record_change(key);
    for (const auto& [key, value] : new_side->items()) {
      // Keys found on both sides were compared in the first loop, so only added ones remain.
      if (!old_side->contains(key)) record_change(key);
    }
  }
  return {unless_empty(std::move(old_map)), unless_empty(std::move(new_map))};
}

Json kit_log_entry(const std::optional<std::string>& record_id, const std::string& type_id, const std::string& user_id,
                   const RecordChanges& changes, const std::optional<Json>& notify) {
  Json data = Json::object();
  // Missing values are written as JSON null, so the entry has the same six keys each time.
  data["kit"] = record_id ? Json(*record_id) : Json(nullptr);
  data["kitLogType"] = type_id;
  data["newData"] = changes.new_data.value_or(nullptr);
  data["notifyLocations"] = notify.value_or(nullptr);
  data["oldData"] = changes.old_data.value_or(nullptr);
  data["user"] = user_id;
  return Json{{"data", std::move(data)}};
}

Json record_data_of(const Json& reply) {
  if (!reply.is_object() || !reply.contains("data")) return nullptr;
  Json data = reply["data"];
  // Left in, the timestamp could enter a diff as a change of its own.
  if (data.is_object()) data.erase("updatedAt");
  return data;
}

}  // namespace kiosk
