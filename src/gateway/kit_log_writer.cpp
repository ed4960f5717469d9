/*
 * Writes a kit-log entry as a chain of asynchronous requests, each started from the continuation
 * of the one before. create_log drives it: user id, log type id, current record if needed, then
 * the post. A failed step ends the chain with its error text, except the record read, whose
 * failure becomes null.
 */
#include "gateway/kit_log_writer.hpp"

#include "gateway/json_compare.hpp"
#include "gateway/kit_log_data.hpp"
#include "gateway/record_operations.hpp"
#include "gateway/url_text.hpp"

namespace kiosk {

void fetch_current_record(const Backend& backend, const FetchDataAsyncInput& input, std::function<void(Json)> done) {
  if (!input.id) return done(nullptr);
  // Only entity, id and a populate query go into the read; the query comes from the body's keys,
  // so relations the body touches can be compared in full.
  FetchDataAsyncInput read;
  read.entity = input.entity;
  read.id = input.id;
  read.params = populate_query(input);
  get_record(backend, read, [body = input.body, done = std::move(done)](Result<Json> reply) {
    // diff_records takes this null as an absent side.
    if (!reply) return done(nullptr);
    Json data = record_data_of(*reply);
    done(body ? filter_to_body_keys(data, *body) : std::move(data));
  });
}

void fetch_user(const HttpClient& client, Then<std::string> done) {
  HttpRequest request{.method = "GET", .url = client.base_url() + "/api/users/me"};
  client.send(std::move(request), [done = std::move(done)](Result<HttpReply> reply) {
    if (!reply) return done(fail("Failed to fetch user: " + reply.error()));
    if (!reply->success()) return done(fail("Failed to fetch user data: " + reply_text(*reply)));
    auto user = reply_json(*reply);
    if (!user) return done(fail("Failed to parse user data: " + user.error()));
    if (!user->is_object() || !user->contains("id")) return done(fail("User ID not found in the response"));
    // dump keeps the JSON form: the number 7 becomes the text 7, while a string id keeps its
    // quotes.
    done((*user)["id"].dump());
  });
}

void fetch_log_type(const HttpClient& client, const std::string& code, Then<std::string> done) {
  HttpRequest request{.method = "GET",
                      .url = client.base_url() + "/api/kit-log-types?" + form_pair("filters[code][$eq]", code)};
  client.send(std::move(request), [done = std::move(done)](Result<HttpReply> reply) {
    if (!reply) return done(fail("Failed to fetch log_type: " + reply.error()));
    if (!reply->success()) return done(fail("Failed to fetch log_type: " + reply_text(*reply)));
    auto types = reply_json(*reply);
    if (!types) return done(fail("Failed to parse kitLogType response: " + types.error()));
    const Json* list = types->is_object() && types->contains("data") ? &(*types)["data"] : nullptr;
    if (!list || !list->is_array() || list->empty()) return done(fail("Invalid log_type response format"));
    const Json& first = list->front();
    // An entry without an id yields the text null and not an error; only a missing or empty list
    // fails.
    done(first.is_object() && first.contains("id") ? first["id"].dump() : std::string("null"));
  });
}

namespace {

void post_entry(const HttpClient& client, const Json& entry, Then<void> done) {
  HttpRequest request{.method = "POST", .url = client.base_url() + "/api/kit-logs"};
  // sorted_json_text throws on invalid UTF-8. Caught here, that becomes an ordinary failure for
  // done and does not escape from a continuation.
  try {
    request.json_body = sorted_json_text(entry);
  } catch (const Json::exception& error) {
    return done(fail(std::string("Failed to create log: ") + error.what()));
  }
  client.send(std::move(request), [done = std::move(done)](Result<HttpReply> reply) {
    if (!reply) return done(fail("Failed to create log: " + reply.error()));
    if (!reply->success()) return done(fail("Failed to create log: " + reply_text(*reply)));
    done({});
  });
}

}  // namespace

void create_log(const Backend& backend, const HttpClient& client, const FetchDataAsyncInput& input,
                const std::optional<Json>& old_data, const Then<void>& done) {
  if (!input.log) return done({});
  // The lambdas capture by value because the parameters are references that may be gone by the
  // time a reply comes.
  fetch_user(client, [=](Result<std::string> user_id) {
    if (!user_id) return done(fail(user_id.error()));
    fetch_log_type(client, input.log->code, [=](Result<std::string> type_id) {
      if (!type_id) return done(fail(type_id.error()));
      // Both ways of getting the new state end here, so the comparison and the post are the same
      // for supplied and for fetched data.
      auto write = [=](Json new_data) {
        const RecordChanges changes = diff_records(old_data, new_data);
        post_entry(client, kit_log_entry(input.id, *type_id, *user_id, changes, input.log->notify), done);
      };
      // Data supplied with the log request spares the read.
      if (input.log->data) return write(*input.log->data);
      fetch_current_record(backend, input, write);
    });
  });
}

}  // namespace kiosk
