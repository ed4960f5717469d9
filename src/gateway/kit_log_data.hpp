#pragma once
#include <optional>
#include <string>
#include <utility>

#include "common/result.hpp"
#include "gateway/records.hpp"

namespace kiosk {

// "populate=" + the body's top-level keys, sorted and joined by "," (not
// escaped), so the record read brings each touched relation in full. Nothing
// when the body is not an object with at least one key.
std::optional<std::string> populate_query(const FetchDataAsyncInput& input);

// The record's fields whose keys the body also has; the record unchanged when
// either is not an object.
Json filter_to_body_keys(const Json& record, const Json& body);

struct RecordChanges {
  std::optional<Json> old_data;  // absent when nothing is recorded
  std::optional<Json> new_data;
};

// Keeps only the fields that differ (1 and 1.0 differ); a side that is absent
// or null counts as absent.
RecordChanges diff_records(const std::optional<Json>& old_side, const std::optional<Json>& new_side);

// The post body {"data": {kit, kitLogType, newData, notifyLocations, oldData, user}}.
Json kit_log_entry(const std::optional<std::string>& record_id, const std::string& type_id, const std::string& user_id,
                   const RecordChanges& changes, const std::optional<Json>& notify);

// The record data of a read reply: its "data" without "updatedAt".
Json record_data_of(const Json& reply);

}  // namespace kiosk
