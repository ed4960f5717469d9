/*
 * Replays one recorded request at a time and learns from each answer what later requests need. A
 * request has its address translated and its credential chosen, then goes out with its body or
 * uploads rebuilt; a 200 answer feeds the tokens and stored files kept here, and a created record
 * may add an id translation. Requests must therefore be sent in an order where a record or file is
 * answered before it is used. A reset request drops the learned ids and files but keeps the
 * tokens.
 */
#include "traffic_replay.hpp"

#include <array>
#include <fstream>

#include "auth_tokens.hpp"
#include "image_fixtures.hpp"

namespace content_test {

namespace {

// A made-again upload: the kept bytes, a picture of the recorded size and format, or filler.
std::string upload_bytes(const RecordedFile& file) {
  // Kept bytes win over a made picture. A type missing from the table below, or a file without
  // dimensions, ends as filler of the recorded size, so that size limits still see the same
  // length.
  if (file.bytes) return *file.bytes;
  if (file.width > 0 && file.height > 0) {
    static const std::map<std::string, std::string> formats = {
        {"image/jpeg", "jpeg"}, {"image/png", "png"}, {"image/webp", "webp"}};
    if (auto format = formats.find(file.type); format != formats.end())
      return picture(file.width, file.height, format->second);
  }
  return std::string(file.size, 'x');
}

std::map<std::string, std::string> seed_passwords(const std::filesystem::path& seed) {
  std::ifstream in(seed);
  // Parsing without exceptions turns a missing or malformed seed into a value that is no object,
  // so the result is an empty map.
  auto parsed = kiosk::Json::parse(in, nullptr, false);
  std::map<std::string, std::string> out;
  if (!parsed.is_object() || !parsed.contains("records") || !parsed["records"].contains("users")) return out;
  for (const auto& user : parsed["records"]["users"]) out[user.value("username", "")] = user.value("password", "");
  return out;
}

// /api/<collection>[/<id>] -> {collection, id}; empty outside /api/.
std::pair<std::string, std::string> record_path(const std::string& path) {
  static const std::string api = "/api/";
  if (!path.starts_with(api)) return {};
  // The search starts after the prefix, whose own slash would match otherwise. "/api/kits" gives
  // {"kits", ""} and "/api/kits/12" gives {"kits", "12"}; further slashes stay in the id.
  const auto slash = path.find('/', api.size());
  if (slash == std::string::npos) return {path.substr(api.size()), ""};
  return {path.substr(api.size(), slash - api.size()), path.substr(slash + 1)};
}

// A stored file as an answer gives it: {id, url, hash, formats, ...}.
bool is_stored_file(const kiosk::Json& value) {
  return value.is_object() && value.contains("id") && value["id"].is_number_integer() && value.contains("url") &&
         value["url"].is_string() && value["url"].get<std::string>().starts_with("/uploads/");
}

// Walks arrays and objects to their full depth, also inside a file already found. A file met again
// replaces the earlier entry, so the latest answer counts.
void collect_files(const kiosk::Json& value, std::map<std::int64_t, kiosk::Json>& files) {
  if (!value.is_structured()) return;
  if (is_stored_file(value)) files[value["id"].get<std::int64_t>()] = value;
  for (const auto& child : value) collect_files(child, files);
}

// A body's stored files (a kit-log entry holds the photo it replaced) take this service's names.
void rename_files(kiosk::Json& value, const std::map<std::int64_t, kiosk::Json>& files) {
  // Files are matched by id alone, so this relies on the service giving a file the id it had in
  // the recording. Only fields present on both sides are replaced; the rest of the entry stays as
  // recorded.
  if (!value.is_structured()) return;
  if (is_stored_file(value))
    if (auto known = files.find(value["id"].get<std::int64_t>()); known != files.end())
      for (const char* field : {"url", "hash", "formats"})
        if (value.contains(field) && known->second.contains(field)) value[field] = known->second[field];
  for (auto& child : value) rename_files(child, files);
}

}  // namespace

bool limit_refusal(int status, const std::string& error) {
  if (status == 0 || status == 413 || status == 414 || status == 429 || status == 431 || status == 503) return true;
  // A 400 is also the answer to plainly bad data, so only its message can tell a limit from that.
  if (status != 400) return false;
  static constexpr std::array kLimitTexts = {"larger than", "longer than", "deeper than", "at most ", "more than"};
  for (const char* text : kLimitTexts)
    if (error.find(text) != std::string::npos) return true;
  return false;
}

// The service is held by reference and must outlive the replay.
TrafficReplay::TrafficReplay(const ServiceProcess& service, const std::filesystem::path& seed)
    : service_(service), client_(service.client()), passwords_(seed_passwords(seed)) {
  client_.set_keep_alive(true);
}

// Maps a recorded kind to headers; an unknown kind sends none. A "user:" kind signs in on first
// use and reuses the token afterwards.
httplib::Headers TrafficReplay::credential(const std::string& auth) {
  if (auth == "key") return service_.key();
  if (auth == "invalid") return ServiceProcess::bearer("not-a-token");
  // Signed with the service's secret, long past its end.
  if (auth == "expired") return ServiceProcess::bearer(content::TokenSigner(kJwtSecret, 1).issue(1, 1000));
  if (!auth.starts_with("user:")) return {};
  const std::string name = auth.substr(5);
  auto token = tokens_.find(name);
  if (token == tokens_.end()) token = tokens_.emplace(name, service_.login(name, passwords_[name])).first;
  return ServiceProcess::bearer(token->second);
}

// Replaces tokens already held, unlike credential(), which signs in only when one is missing.
void TrafficReplay::sign_in_everyone() {
  for (const auto& [name, password] : passwords_) tokens_[name] = service_.login(name, password);
}

std::string TrafficReplay::target_of(const RecordedRequest& request) const {
  const std::string path = request.path();
  // The query is what follows the path, kept aside to be put back after a translated address.
  const std::string query = request.target.substr(path.size());
  // The pair holds the file's id and the name of one of its formats, empty for the file itself. A
  // file or format not seen in an answer leaves the recorded address as it is.
  if (request.file) {
    const auto file = files_.find(request.file->first);
    if (file == files_.end()) return request.target;
    // The conditional makes a temporary, which this reference keeps alive to the end of the block.
    const auto& copy =
        request.file->second.empty()
            ? file->second
            : file->second.value("formats", kiosk::Json::object()).value(request.file->second, kiosk::Json());
    return copy.is_object() && copy.contains("url") ? copy["url"].get<std::string>() + query : request.target;
  }
  const auto [name, recorded_id] = record_path(path);
  const auto collection = ids_.find(name);
  if (recorded_id.empty() || collection == ids_.end()) return request.target;
  const auto id = collection->second.find(recorded_id);
  // With "41" kept as "43" for kits, "/api/kits/41" becomes "/api/kits/43"; an id without an entry
  // goes out unchanged.
  return id == collection->second.end() ? request.target : "/api/" + name + "/" + id->second + query;
}

// A sign-in's token becomes its user's; the stored files the answer names are kept by id.
void TrafficReplay::learn(const RecordedRequest& request, const kiosk::Json& answer) {
  if (!answer.is_object()) return;
  const std::string path = request.path();
  if ((path == "/api/auth/local" || path == "/api/face-auth") && answer.contains("jwt") && answer.contains("user"))
    tokens_[answer["user"].value("username", "")] = answer.value("jwt", "");
  collect_files(answer, files_);
}

kiosk::Json TrafficReplay::body_of(const RecordedRequest& request) const {
  // Works on a copy, so the recorded request can be sent again.
  kiosk::Json body = request.body;
  if (!request.body_is_text) rename_files(body, files_);
  return body;
}

httplib::Result TrafficReplay::deliver(const RecordedRequest& request, const std::string& target,
                                       const httplib::Headers& headers) {
  // Uploads go by PUT or, for any other recorded method, by POST.
  if (request.multipart) {
    httplib::MultipartFormDataItems items;
    if (!request.body.is_null()) items.push_back({"data", body_of(request).dump(), "", ""});
    for (const auto& file : request.files) items.push_back({file.field, upload_bytes(file), file.name, file.type});
    return request.method == "PUT" ? client_.Put(target, headers, items) : client_.Post(target, headers, items);
  }
  // A hand-built request carries whatever method was recorded, with or without a body.
  httplib::Request req;
  req.method = request.method;
  req.path = target;
  req.headers = headers;
  if (request.body_is_text) {
    req.body = request.body.get<std::string>();
  } else if (!request.body.is_null()) {
    req.body = body_of(request).dump();
    req.set_header("Content-Type", "application/json");
  }
  return client_.send(req);
}

ReplayedAnswer TrafficReplay::send(const RecordedRequest& request) {
  // A reset seeds the records again: ids start over as they did then, and the seed's files get new names.
  if (request.path() == "/__test/reset") {
    // Cleared before target_of() runs, so nothing learned before the reset translates an address
    // after it.
    ids_.clear();
    files_.clear();
  }
  const auto res = deliver(request, target_of(request), credential(request.auth));
  // The default answer has status 0, which limit_refusal() counts as a refusal.
  if (!res) return {};
  ReplayedAnswer answer{res->status, ""};
  const auto json = reply_json(res->body);
  if (json.is_object() && json.contains("error") && json["error"].is_object())
    answer.error = json["error"].value("message", "");
  if (res->status == 200) learn(request, json);
  if (res->status == 200 && request.method == "POST" && json.is_object() && json.contains("data") &&
      json["data"].is_object() && json["data"].contains("id") && json["data"]["id"].is_number_integer())
    answer.created_id = json["data"]["id"].get<std::int64_t>();
  // Only differing ids need an entry, as target_of() passes unknown ones through. A record made as
  // 41 and now answered as 43 is kept under its collection as "41" -> "43".
  if (request.created_id && answer.created_id && request.created_id != answer.created_id)
    ids_[record_path(request.path()).first][std::to_string(*request.created_id)] = std::to_string(*answer.created_id);
  return answer;
}

}  // namespace content_test
