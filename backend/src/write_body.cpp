/*
 * Turns a request into a WriteBody or an error answer, from either a multipart form or plain JSON.
 * The first part that fails ends the reading, and parts with other names are skipped.
 */
#include "write_body.hpp"

#include "json_input.hpp"

namespace content {

ApiResult<WriteBody> read_write_body(HttpRequest& req) {
  WriteBody body;
  if (req.multipart) {
    for (auto& part : req.parts) {
      if (part.name == "data") {
        // An empty data part leaves body.data as the empty object it starts as.
        if (part.content.empty()) continue;
        auto parsed = parse_json_input(part.content);
        if (!parsed && parsed.error() == JsonRefusal::TooDeep) return too_deep_json("The data part");
        if (!parsed || !parsed->is_object())
          return api_fail(400, "ValidationError", "The data part is not a JSON object");
        body.data = std::move(*parsed);
      } else if (part.name.starts_with("files.")) {
        // The limit holds for each file, not for their sum.
        if (part.content.size() > kMaxUploadBytes)
          return api_fail(413, "PayloadTooLargeError", "File " + part.name + " is larger than 20 MiB");
        // "files.photo" gives the field "photo". The moves empty the request's part.
        body.files.push_back(
            {part.name.substr(6), std::move(part.filename), std::move(part.content_type), std::move(part.content)});
      }
    }
    return body;
  }
  auto parsed = parse_json_input(req.body);
  if (!parsed && parsed.error() == JsonRefusal::TooDeep) return too_deep_json("The body");
  if (!parsed) return api_fail(400, "ValidationError", "The body is not valid JSON");
  // The order matters: contains() comes before the lookup, which would otherwise add a null
  // "data".
  if (!parsed->is_object() || !parsed->contains("data") || !(*parsed)["data"].is_object())
    return api_fail(400, "ValidationError", "Missing \"data\" payload in the request body");
  body.data = std::move((*parsed)["data"]);
  return body;
}

}  // namespace content
