/*
 * Runs the get, save and delete commands against the backend over HTTP and hands each result or
 * error to a callback. A command checks the entity name, makes a client, then sends; a step that
 * fails reports through done and returns, so nothing after it runs. Saving writes the record
 * before its log, deleting handles the log before the record. The callbacks hold their own copies
 * of what they need, because a reply may arrive after the command has returned.
 */
#include "gateway/record_operations.hpp"

#include "gateway/http_status.hpp"
#include "gateway/kit_log_writer.hpp"
#include "gateway/save_form.hpp"
#include "gateway/upload_files.hpp"
#include "gateway/url_text.hpp"

namespace kiosk {
namespace {

// The id a save's reply gives the record, as JSON text: 12, "abc" or null.
std::string saved_id_text(const Json& reply) {
  // The const operator[] requires the key to exist, so contains has to be asked first at both
  // levels.
  if (reply.is_object() && reply.contains("data")) {
    const Json& data = reply["data"];
    if (data.is_object() && data.contains("id")) return data["id"].dump();
  }
  return "null";
}

// Returns true when it has already answered done, so the caller must return at once. The name goes
// into the URL path unescaped, which is why one such as "a/b" is stopped here.
bool refuse_entity(const FetchDataAsyncInput& input, const Then<Json>& done) {
  if (is_collection_name(input.entity)) return false;
  done(fail("Invalid entity name: " + input.entity));
  return true;
}

}  // namespace

void get_record(const Backend& backend, const FetchDataAsyncInput& input, Then<Json> done) {
  if (refuse_entity(input, done)) return;
  auto client = create_http_client(backend, std::nullopt);
  if (!client) return done(fail(client.error()));
  client->send({.method = "GET", .url = build_entity_url(backend.base_url, input)},
               [done = std::move(done)](Result<HttpReply> reply) {
                 if (!reply) return done(fail(reply.error()));
                 if (!reply->success()) {
                   return done(fail("Failed to fetch data from Strapi: " + status_text(reply->status)));
                 }
                 done(reply_json(*reply));
               });
}

void save_record(const Backend& backend, FetchDataAsyncInput input, std::string token, const Then<Json>& done) {
  if (refuse_entity(input, done)) return;
  auto made = create_http_client(backend, token);
  if (!made) return done(fail(made.error()));
  const HttpClient client = std::move(*made);

  Json body = input.body.value_or(Json(nullptr));
  // Replaces data URLs in body with file paths, so it must run before the form is built from the
  // same body.
  auto stored = store_data_url_fields(body);
  if (!stored) return done(fail(stored.error()));
  auto form = build_save_form(body, *stored, input.entity);
  if (!form) return done(fail(form.error()));

  HttpRequest request{.method = input.id ? "PUT" : "POST", .url = build_entity_url(backend.base_url, input)};
  request.form = std::move(*form);

  // old_data is null unless the current record was fetched first. The request is moved out on the
  // call, which needs mutable and means write is good for one run.
  auto write = [=, request = std::move(request)](const Json& old_data) mutable {
    client.send(std::move(request), [=](Result<HttpReply> reply) {
      if (!reply) return done(fail(reply.error()));
      if (!reply->success()) return done(fail("Failed to create: " + reply_text(*reply)));
      auto saved = reply_json(*reply);
      if (!saved) return done(fail(saved.error()));
      // The log takes its id from the reply, since a create has none in its input:
      // {"data":{"id":12}} passes on "12", and a reply without an id passes on the text "null".
      FetchDataAsyncInput logged = input;
      logged.id = saved_id_text(*saved);
      create_log(backend, client, logged, old_data, [=](Result<void> logged_ok) {
        if (!logged_ok) return done(fail("Log creation failed: " + logged_ok.error()));
        done(*saved);
      });
    });
  };
  // Without data of its own the log compares against the record as it was.
  if (input.log && !input.log->data) return fetch_current_record(backend, input, std::move(write));
  write(nullptr);
}

void delete_record(const Backend& backend, const FetchDataAsyncInput& input, std::string token,
                   const Then<Json>& done) {
  if (refuse_entity(input, done)) return;
  auto made = create_http_client(backend, token);
  if (!made) return done(fail(made.error()));
  const HttpClient client = std::move(*made);
  create_log(backend, client, input, std::nullopt, [=](Result<void> logged) {
    if (!logged) return done(fail(logged.error()));
    client.send({.method = "DELETE", .url = build_entity_url(backend.base_url, input)},
                [done](Result<HttpReply> reply) {
                  if (!reply) return done(fail(reply.error()));
                  if (!reply->success()) {
                    return done(fail("Failed to fetch data from Strapi: " + status_text(reply->status)));
                  }
                  done(reply_json(*reply));
                });
  });
}

}  // namespace kiosk
