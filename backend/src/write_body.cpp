#include "write_body.hpp"

namespace content {

ApiResult<WriteBody> read_write_body(const httplib::Request& req) {
  WriteBody body;
  if (req.is_multipart_form_data()) {
    for (const auto& [name, part] : req.files) {
      if (name == "data") {
        if (part.content.empty()) continue;
        auto parsed = kiosk::Json::parse(part.content, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object())
          return api_fail(400, "ValidationError", "The data part is not a JSON object");
        body.data = std::move(parsed);
      } else if (name.starts_with("files.")) {
        if (part.content.size() > kMaxUploadBytes)
          return api_fail(413, "PayloadTooLargeError", "File " + name + " is larger than 20 MiB");
        body.files.push_back({name.substr(6), part.filename, part.content_type, part.content});
      }
    }
    return body;
  }
  auto parsed = kiosk::Json::parse(req.body, nullptr, false);
  if (parsed.is_discarded()) return api_fail(400, "ValidationError", "The body is not valid JSON");
  if (!parsed.is_object() || !parsed.contains("data") || !parsed["data"].is_object())
    return api_fail(400, "ValidationError", "Missing \"data\" payload in the request body");
  body.data = std::move(parsed["data"]);
  return body;
}

}  // namespace content
