#pragma once
#include <string>

#include "gateway/http_client.hpp"
#include "gateway/records.hpp"

namespace kiosk {

// The three generic record commands. Each builds its own client; `done` is
// called once, possibly on the loop thread.

// GET with the service key.
void get_record(const Backend& backend, const FetchDataAsyncInput& input, Then<Json> done);

// POST (no id) or PUT (id) of a multipart form: data-URL fields as file
// parts, the other fields as the "data" JSON; then the kit log, if asked.
void save_record(const Backend& backend, FetchDataAsyncInput input, std::string token, const Then<Json>& done);

// The kit log first, if asked (no delete when it fails), then DELETE.
void delete_record(const Backend& backend, const FetchDataAsyncInput& input, std::string token, const Then<Json>& done);

}  // namespace kiosk
