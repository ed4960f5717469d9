#include "write_body.hpp"

#include "json_input.hpp"

namespace content {

ApiResult<WriteBody> read_write_body(const httplib::Request& req) {
  WriteBody body;
  if (req.is_multipart_form_data()) {
    for (const auto& [name, part] : req.files) {
      if (name == "data") {
        if (part.content.empty()) continue;
        auto parsed = parse_json_input(part.content);
        if (!parsed && parsed.error() == JsonRefusal::TooDeep) return too_deep_json("The data part");
        if (!parsed || !parsed->is_object())
          return api_fail(400, "ValidationError", "The data part is not a JSON object");
        body.data = std::move(*parsed);
      } else if (name.starts_with("files.")) {
        if (part.content.size() > kMaxUploadBytes)
          return api_fail(413, "PayloadTooLargeError", "File " + name + " is larger than 20 MiB");
        body.files.push_back({name.substr(6), part.filename, part.content_type, part.content});
      }
    }
    return body;
  }
  auto parsed = parse_json_input(req.body);
  if (!parsed && parsed.error() == JsonRefusal::TooDeep) return too_deep_json("The body");
  if (!parsed) return api_fail(400, "ValidationError", "The body is not valid JSON");
  if (!parsed->is_object() || !parsed->contains("data") || !(*parsed)["data"].is_object())
    return api_fail(400, "ValidationError", "Missing \"data\" payload in the request body");
  body.data = std::move((*parsed)["data"]);
  return body;
}

}  // namespace content
