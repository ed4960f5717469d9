#pragma once
#include <functional>
#include <optional>
#include <string>

#include "gateway/http_client.hpp"
#include "gateway/records.hpp"

namespace kiosk {

// The record as now stored (its "data" without updatedAt, reduced to the
// body's keys when there is a body), read with the service key. Null when
// there is no id or the read fails in any way.
void fetch_current_record(const Backend& backend, const FetchDataAsyncInput& input, std::function<void(Json)> done);

// The signed-in user's id as JSON text, looked up with the caller's client.
void fetch_user(const HttpClient& client, Then<std::string> done);

// The id of the kit-log type with this code, as JSON text.
void fetch_log_type(const HttpClient& client, const std::string& code, Then<std::string> done);

// Writes one kit-log entry for input.log, in the order: user, type, current
// record (only without log.data), post. Success at once without input.log.
// `old_data` is the record before a save's write; absent for a delete.
void create_log(const Backend& backend, const HttpClient& client, const FetchDataAsyncInput& input,
                const std::optional<Json>& old_data, const Then<void>& done);

}  // namespace kiosk
